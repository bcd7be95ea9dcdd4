#pragma once

#include "products/catalogue.h"

#include <QString>
#include <optional>
#include <vector>

// Finds the product a scanned code names: its SKU (a variation's sub-SKU), compared trimmed and
// without regard to case, the first product in catalogue order winning. The index is built once
// per catalogue on first use, from the SKUs read in place; a later revision of the same
// catalogue (stock lowered by a sale) only re-reads the products that changed.
class CodeLookup
{
public:
    static QString normalised(const QString &code) { return code.trimmed().toCaseFolded(); }

    void setCatalogue(const Catalogue &catalogue);
    // The product as the catalogue holds it now, or none when no product has this code.
    std::optional<Product> find(const QString &code) const;
    // Builds the index now rather than at the first scan.
    void build() const;
    bool isBuilt() const { return m_built; }

private:
    // (hash of the normalised code, position), sorted: a few bytes a product, no text kept.
    // A hash names candidates only: find() checks each against the product it names.
    using Entry = std::pair<size_t, qsizetype>;

    static size_t hashOf(const QString &normalisedCode);
    // `stale` is set when a candidate turned out to carry another code.
    std::optional<Product> lookUp(const QString &key, bool *stale) const;

    Catalogue m_catalogue;
    mutable std::vector<Entry> m_index;
    mutable bool m_built = false;
};
