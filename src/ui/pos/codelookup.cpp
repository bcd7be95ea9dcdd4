#include "codelookup.h"

void CodeLookup::setCatalogue(const Catalogue &catalogue)
{
    if (m_built && catalogue == m_catalogue)
        return;
    const std::optional<std::vector<qsizetype>> changed = m_built ? catalogue.changedSince(m_catalogue) : std::nullopt;
    m_catalogue = catalogue;
    if (!changed) {
        m_index.clear();
        m_built = false;
        return;
    }
    // Same products in the same places: a changed one may carry a new code. An entry whose
    // product lost its code is caught by find(), which checks what it found.
    for (qsizetype at : *changed)
        note(normalised(m_catalogue.at(at).sku), at);
}

void CodeLookup::note(const QString &code, qsizetype at) const
{
    if (code.isEmpty())
        return;
    auto it = m_index.find(code);
    if (it == m_index.end())
        m_index.insert(code, at);
    else if (at < it.value())
        it.value() = at;
}

void CodeLookup::build() const
{
    if (m_built)
        return;
    m_index.clear();
    m_index.reserve(m_catalogue.size());
    m_catalogue.forEach([this](qsizetype at, const Product &p) { note(normalised(p.sku), at); });
    m_built = true;
}

std::optional<Product> CodeLookup::find(const QString &code) const
{
    const QString key = normalised(code);
    if (key.isEmpty())
        return std::nullopt;
    build();
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    Product product = m_catalogue.at(it.value());
    if (normalised(product.sku) == key)
        return product;
    // The product there was given another code since: look again from scratch.
    m_built = false;
    build();
    const auto again = m_index.constFind(key);
    if (again == m_index.constEnd())
        return std::nullopt;
    return m_catalogue.at(again.value());
}
