#include "codelookup.h"

#include <QHash>
#include <algorithm>

size_t CodeLookup::hashOf(const QString &normalisedCode)
{
    return qHash(normalisedCode, 0);
}

void CodeLookup::setCatalogue(const Catalogue &catalogue)
{
    if (m_built && catalogue == m_catalogue)
        return;
    const std::optional<std::vector<qsizetype>> changed = m_built ? catalogue.changedSince(m_catalogue) : std::nullopt;
    m_catalogue = catalogue;
    if (!changed) {
        m_index = {};
        m_built = false;
        return;
    }
    // Same products in the same places: a changed one may carry a new code. An entry whose
    // product lost its code is caught by find(), which checks what it found.
    for (qsizetype at : *changed) {
        const QString code = normalised(m_catalogue.at(at).sku);
        if (code.isEmpty())
            continue;
        const Entry entry(hashOf(code), at);
        const auto place = std::lower_bound(m_index.begin(), m_index.end(), entry);
        if (place == m_index.end() || *place != entry)
            m_index.insert(place, entry);
    }
}

void CodeLookup::build() const
{
    if (m_built)
        return;
    m_index.clear();
    m_index.reserve(size_t(m_catalogue.size()));
    m_catalogue.forEachSku([this](qsizetype at, std::string_view sku) {
        const QString code = normalised(QString::fromUtf8(sku.data(), qsizetype(sku.size())));
        if (!code.isEmpty())
            m_index.emplace_back(hashOf(code), at);
    });
    std::sort(m_index.begin(), m_index.end());
    m_built = true;
}

std::optional<Product> CodeLookup::lookUp(const QString &key, bool *stale) const
{
    const size_t h = hashOf(key);
    auto it = std::lower_bound(m_index.cbegin(), m_index.cend(), Entry(h, 0));
    // Candidates come in catalogue order: the first whose code is this one wins.
    for (; it != m_index.cend() && it->first == h; ++it) {
        Product product = m_catalogue.at(it->second);
        if (normalised(product.sku) == key)
            return product;
        if (stale)
            *stale = true; // another code of the same hash, or one changed since
    }
    return std::nullopt;
}

std::optional<Product> CodeLookup::find(const QString &code) const
{
    const QString key = normalised(code);
    if (key.isEmpty())
        return std::nullopt;
    build();
    bool stale = false;
    if (std::optional<Product> found = lookUp(key, &stale))
        return found;
    if (!stale)
        return std::nullopt; // no product had this code when the index was made
    // Codes moved between products since the index was built: look again from scratch.
    m_built = false;
    build();
    return lookUp(key, nullptr);
}
