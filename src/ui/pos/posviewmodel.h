#pragma once

#include "posproductmodel.h"
#include "products/productfilter.h"
#include "shell/screenviewmodel.h"

#include <QVariant>
#include <QVariantList>
#include <optional>

// The selling screen's catalogue side: the search, the category and brand filters, and the
// grid of ProductService's products. The screen keeps nothing else; the cart lives in its
// service.
class PosViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PosProductModel *products READ products CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchChanged)
    // Null while every category (brand) is shown.
    Q_PROPERTY(QVariant selectedCategoryId READ selectedCategoryId NOTIFY filterChanged)
    Q_PROPERTY(QVariant selectedBrandId READ selectedBrandId NOTIFY filterChanged)
    Q_PROPERTY(bool showBrands READ showBrands WRITE setShowBrands NOTIFY filterChanged)
    // The chips of the row shown: [{id, name}], after the "All ..." chip.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(QString allChipText READ allChipText NOTIFY filterChanged)
    Q_PROPERTY(bool hasProducts READ hasProducts NOTIFY catalogueChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY catalogueChanged)
    Q_PROPERTY(bool noResults READ noResults NOTIFY resultsChanged)
    Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY searchChanged)
    // The server sent an empty catalogue while products are held: the question shown.
    Q_PROPERTY(bool emptyCatalogueOffered READ emptyCatalogueOffered NOTIFY catalogueChanged)
    Q_PROPERTY(QString emptyCatalogueText READ emptyCatalogueText NOTIFY catalogueChanged)

public:
    explicit PosViewModel(QObject *parent = nullptr);

    PosProductModel *products() { return &m_model; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString searchQuery() const { return m_query.text; }
    QVariant selectedCategoryId() const;
    QVariant selectedBrandId() const;
    bool showBrands() const { return m_showBrands; }
    void setShowBrands(bool brands);
    QVariantList chips() const;
    QString allChipText() const;
    bool hasProducts() const;
    bool isLoading() const;
    bool noResults() const { return hasProducts() && m_model.rowCount() == 0; }
    QString noResultsText() const;
    bool emptyCatalogueOffered() const;
    QString emptyCatalogueText() const;

    // The screen was pushed; logs it.
    Q_INVOKABLE void opened();
    // After the first frame: the products, customers and taxes are asked for without waiting.
    Q_INVOKABLE void startLoads();
    // Sets the filter of the row shown (brands or categories); null clears it.
    Q_INVOKABLE void selectChip(const QVariant &id);
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    // Pressing a card: out-of-stock cards do nothing; a refusal is the cart's message on red.
    Q_INVOKABLE void addToCart(int row);
    // The empty catalogue's "Refresh".
    Q_INVOKABLE void refresh();
    // The answers to the empty catalogue the server offered.
    Q_INVOKABLE void keepCatalogue();
    Q_INVOKABLE void emptyCatalogue();

    // Exposed for tests.
    const ProductFilter::Query &query() const { return m_query; }

signals:
    void searchChanged();
    void filterChanged();
    void chipsChanged();
    void catalogueChanged();
    void resultsChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Products | AppServices::Customers | AppServices::Taxes | AppServices::Cart
            | AppServices::Api;
    }
    void attach(AppServices &services) override;

private:
    void reloadProducts();
    void applyQuery();

    PosProductModel m_model;
    ProductFilter::Query m_query;
    QString m_searchText;
    bool m_showBrands = false;
    CatalogueChips m_chips;
    bool m_loadsStarted = false;
};
