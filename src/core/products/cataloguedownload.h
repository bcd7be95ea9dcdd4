#pragma once

#include "products/cataloguepages.h"
#include "products/productlistreader.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ApiClient;
class LocalProductService;
class SettingsService;

struct CatalogueDownloadDeps
{
    ApiClient &api;
    LocalProductService &products;
    SettingsService &settings;
    // The location the terminal sells from: stock is that location's.
    std::function<qint64()> location;
    // The quantities of this terminal's sales the server has not accepted yet, by line key:
    // the server's count does not include them, the shelf does.
    std::function<QHash<qint64, double>()> pending;
};

// The one download of the product catalogue, for the sync loop and the selling screen alike:
// every page of /connector/api/product, variations expanded, stock of the selling location
// less this terminal's unaccepted sales. Pages already held are asked for with their
// validators (304: unchanged) or recognised by their digest; an unchanged catalogue costs no
// write. The new catalogue replaces the old in one step once every page has arrived; a
// failure part-way keeps the old one whole. Decoding runs on a worker thread and the new box
// file is written there too: the GUI thread only asks, encodes a page of records and swaps.
// A call while a download runs waits for that download and shares its result.
class CatalogueDownload : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultPageSize = 1000;
    static constexpr int kStallRetries = 1;

    enum class Outcome {
        Unchanged, // nothing stored
        Replaced,  // a new catalogue stored
        Held,      // the server offered an empty catalogue: waiting for the cashier's word
        Failed,
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        qint64 count = 0; // products held afterwards
        qint64 sellable = 0;
        qint64 outOfStock = 0;
        QString failure;
        int status = 0; // a successful status other than 200 that stopped the download
    };

    explicit CatalogueDownload(CatalogueDownloadDeps deps, QObject *parent = nullptr);
    ~CatalogueDownload() override;

    QCoro::Task<Result> run();
    bool isRunning() const { return m_running; }
    const std::optional<Result> &lastResult() const { return m_last; }

    // After an empty catalogue was offered while products are held (Outcome::Held).
    bool emptyCatalogueOffered() const { return m_emptyOffered; }
    qint64 heldProductCount() const;
    // The cashier's word: store the empty catalogue, or keep the one held.
    void confirmEmptyCatalogue();
    void keepHeldCatalogue();

signals:
    void finished();
    void changed();
    // emptyCatalogueOffered() changed.
    void offerChanged();

private:
    struct Pass;
    struct Fetched;

    QCoro::Task<Result> download();
    QCoro::Task<Fetched> fetchPage(int page, const CataloguePage *known, int perPage);
    // Reads a page on the worker and adds its products; yields the page's digest.
    QCoro::Task<QByteArray> mapInto(Pass &pass, QByteArray bytes);
    QCoro::Task<void> readEarlierPages(Pass &pass, int upTo);
    void addPage(Pass &pass, ProductPage page);

    CatalogueDownloadDeps m_deps;
    bool m_running = false;
    bool m_emptyOffered = false;
    std::optional<Result> m_last;
};
