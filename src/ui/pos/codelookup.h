#pragma once

#include "products/catalogue.h"

#include <QHash>
#include <QString>
#include <optional>

// Finds the product a scanned code names: its SKU (a variation's sub-SKU), compared trimmed and
// without regard to case, the first product in catalogue order winning. The index is built once
// per catalogue on first use; a later revision of the same catalogue (stock lowered by a sale)
// only re-reads the products that changed.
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
    void note(const QString &code, qsizetype at) const;

    Catalogue m_catalogue;
    mutable QHash<QString, qsizetype> m_index;
    mutable bool m_built = false;
};
