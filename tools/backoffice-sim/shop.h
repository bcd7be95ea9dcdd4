#pragma once

#include "jsonutil.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace sim {

// The back office's data: the business, its catalogue, customers, reference lists and users, held
// in the server's own JSON shapes so that what a data file says is what the terminals receive.
// "{base_url}" inside any text is replaced by the simulator's address when it is served.
class Shop
{
public:
    // Reads the data-file form (see README.md); throws std::runtime_error naming the problem.
    static Shop fromJson(const Json &data);
    Json toJson() const;

    Json business = Json::object();
    Json locations = Json::array();
    Json taxes = Json::array();
    Json priceGroups = Json::array();
    Json typesOfService = Json::array();
    Json paymentAccounts = Json::array();
    Json customers = Json::array();
    Json products = Json::array();
    Json expenseCategories = Json::array();
    Json users = Json::array();        // with "password" and "allow_login"; never served as is
    Json oauthClients = Json::array(); // {"client_id", "client_secret"}

    // Changed by every change, so cached answers and validators know they are stale. Drawn from
    // one series for every shop, so a replaced shop never repeats an earlier shop's version.
    quint64 version() const { return m_version; }
    void touch() { m_version = ++s_versions; }
    // Rebuilds the lookup tables after products, customers or users were added or replaced.
    void reindex();

    Json *product(qint64 id);
    // The variation with that id and the product holding it.
    Json *variation(qint64 variationId, Json **product = nullptr);
    Json *customer(qint64 id);
    const Json *user(qint64 id) const;
    const Json *userByName(const std::string &username) const;
    bool hasLocation(qint64 id) const;
    bool hasImage(const QString &folder, const QString &name) const;

    qint64 nextProductId() const { return m_maxProductId + 1; }
    qint64 nextVariationId() const { return m_maxVariationId + 1; }
    qint64 nextContactId() const { return m_maxContactId + 1; }

    // Changes the stock of a variation at a location by `delta` (or sets it when `set`), creating
    // the location entry when missing.
    bool changeStock(qint64 variationId, qint64 locationId, double quantity, bool set);
    // Whether the product's stock is counted ("enable_stock"); untracked stock never changes.
    bool tracksStock(qint64 productId);
    // A variation's stock per location as plain numbers (admin API); null when unknown.
    Json stockOf(qint64 variationId);

    // A user object as the server shows it: without the password.
    static Json publicUser(const Json &user);
    // The product's top-level "variations" when it has any (else none).
    static Json *variationsOf(Json &product);
    // The ids of a product's variations, wherever it carries them (top level or nested).
    QList<qint64> variationIds(qint64 productId) const;

private:
    inline static quint64 s_versions = 1;
    quint64 m_version = 1;
    QHash<qint64, qsizetype> m_productIndex;
    struct VariationPlace
    {
        qsizetype product = 0;
        qsizetype group = -1; // index in "product_variations", -1 for the top-level "variations"
        qsizetype position = 0;
    };
    QHash<qint64, VariationPlace> m_variationIndex;
    QHash<qint64, qsizetype> m_customerIndex;
    QSet<QString> m_images; // "folder/name"
    qint64 m_maxProductId = 0;
    qint64 m_maxVariationId = 0;
    qint64 m_maxContactId = 0;
};

} // namespace sim
