/*
 * Joins ProductService's catalogue to the grid model and narrows the grid by search text, category
 * and brand. A service change enters through reloadProducts, which refills the model and keeps
 * m_chips in step with it. User input is written into the one m_query and passed on by applyQuery,
 * so the search and both filters act together. isLoading and emptyCatalogueOffered test services()
 * before calling app(), so they answer false while no services are attached.
 */
#include "posviewmodel.h"

#include "common/detached.h"
#include "customers/customerservice.h"
#include "net/apiclient.h"
#include "products/productservice.h"
#include "reference/taxservice.h"
#include "sales/cartprovider.h"
#include "shell/appservices.h"

namespace {

// An unset filter becomes an invalid QVariant, which keeps "no filter" distinct from an id of 0.
QVariant idOrNull(const std::optional<qint64> &id)
{
    return id ? QVariant(*id) : QVariant();
}

QVariantList chipList(const QList<CatalogueChips::Chip> &chips)
{
    QVariantList out;
    out.reserve(chips.size());
    for (const CatalogueChips::Chip &c : chips)
        out.append(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
    return out;
}

} // namespace

PosViewModel::PosViewModel(QObject *parent) : ScreenViewModel(parent)
{
    // noResults depends on the model's row count, so a reset of the model has to announce it too.
    connect(&m_model, &PosProductModel::modelReset, this, &PosViewModel::resultsChanged);
}

void PosViewModel::attach(AppServices &services)
{
    // Image base and money format are set before the first fill, so the model has both when its
    // products arrive.
    m_model.setImageBase(QUrl(services.api()->baseUrl()));
    m_model.setMoneyFormat(services.money());
    connect(services.products(), &ProductService::changed, this, &PosViewModel::reloadProducts);
    reloadProducts();
}

void PosViewModel::opened()
{
    logShown(QStringLiteral("POS"));
}

void PosViewModel::startLoads()
{
    // Without services the flag stays unset, so a later call can still start the loads; once set,
    // further calls do nothing.
    if (!services() || m_loadsStarted)
        return;
    m_loadsStarted = true;
    // The pointer is a parameter, not a capture: a coroutine keeps its parameters in its own
    // frame, while captures would die with this temporary lambda.
    startDetached([](QPointer<ProductService> products) -> QCoro::Task<void> {
        if (products)
            co_await products->getProducts(false);
    }(app().products()),
                  QStringLiteral("POS screen: products"));
    startDetached(app().customers()->fetchCustomers(), QStringLiteral("POS screen: customers"));
    startDetached(app().taxes()->fetchTaxes(), QStringLiteral("POS screen: taxes"));
}

void PosViewModel::reloadProducts()
{
    // The new list is compared with the one in the model, so changedSince has to run before
    // setProducts replaces that one. No value means a different list; otherwise it gives the
    // positions of the changed products, and the loop stops at the first one the present chips do
    // not carry.
    const Catalogue products = app().products()->products();
    // Two empty lists are equal as well, but they go the long way, so an empty catalogue still
    // emits all three signals.
    if (products == m_model.products() && !m_model.products().isEmpty()) {
        // Only the loading state moved: keep the grid where it is.
        emit catalogueChanged();
        return;
    }
    // A stock change keeps the chips; only a new list or a renamed or regrouped product is
    // worth walking the whole catalogue for.
    const std::optional<std::vector<qsizetype>> changed = products.changedSince(m_model.products());
    bool chipsHold = changed.has_value();
    for (qsizetype at : changed.value_or(std::vector<qsizetype>())) {
        if (!chipsHold)
            break;
        chipsHold = m_chips.carries(products.at(at));
    }
    CatalogueChips::Collector collector;
    // The collector is held by reference, so this callback must not be used after the function
    // returns.
    const ProductFilter::Visit see = [&collector](qsizetype at, const Catalogue::Grouping &g) { collector.see(at, g); };
    if (!changed) {
        m_model.setProducts(products, see); // a new list: its chips come from the same walk
        // setProducts stands first in the condition so that it runs in any case; with the operands
        // swapped, chips that no longer hold would leave the model with the old products.
        m_chips = collector.chips();
    } else if (m_model.setProducts(products) || !chipsHold) {
        m_chips = CatalogueChips::collect(products);
    }
    emit chipsChanged();
    emit catalogueChanged();
    emit resultsChanged();
}

void PosViewModel::applyQuery()
{
    m_model.setQuery(m_query);
    emit resultsChanged();
}

void PosViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    // The text is kept as typed for the field, while the query gets the trimmed, lower-case form:
    // " Tea " is searched as "tea".
    m_searchText = text;
    // Blanks around the words are no part of the search: a query of spaces finds everything.
    m_query.text = text.trimmed().toLower();
    applyQuery();
    emit searchChanged();
}

QVariant PosViewModel::selectedCategoryId() const
{
    return idOrNull(m_query.categoryId);
}

QVariant PosViewModel::selectedBrandId() const
{
    return idOrNull(m_query.brandId);
}

void PosViewModel::setShowBrands(bool brands)
{
    if (m_showBrands == brands)
        return;
    // Switching rows keeps both filters.
    m_showBrands = brands;
    // filterChanged covers showBrands and the "All ..." text, chipsChanged the row itself; the
    // grid is not filtered again because m_query is unchanged.
    emit filterChanged();
    emit chipsChanged();
}

QVariantList PosViewModel::chips() const
{
    return chipList(m_showBrands ? m_chips.brands : m_chips.categories);
}

QString PosViewModel::allChipText() const
{
    return m_showBrands ? QStringLiteral("All Brands") : QStringLiteral("All Categories");
}

void PosViewModel::selectChip(const QVariant &id)
{
    std::optional<qint64> value;
    if (id.isValid() && !id.isNull())
        value = id.toLongLong();
    // A reference to the filter of the row shown, so comparing and assigning need no second
    // branch. With categories shown, id 7 sets categoryId to 7, pressing it again returns early,
    // and null clears it; brandId is untouched throughout.
    std::optional<qint64> &filter = m_showBrands ? m_query.brandId : m_query.categoryId;
    if (filter == value)
        return;
    filter = value;
    applyQuery();
    emit filterChanged();
}

bool PosViewModel::hasProducts() const
{
    // Asks the whole catalogue, not the filtered rows, which lets noResults tell a search without
    // hits from an empty catalogue.
    return !m_model.products().isEmpty();
}

bool PosViewModel::isLoading() const
{
    // True only while there is nothing to show: a refresh with products on the grid does not count
    // as loading.
    return services() && app().products()->isLoading() && !hasProducts();
}

QString PosViewModel::noResultsText() const
{
    return QStringLiteral("No results for \"%1\"").arg(m_query.text);
}

void PosViewModel::addToCart(int row)
{
    // The row counts within the filtered grid, and one outside the current rows is ignored.
    if (!services() || row < 0 || row >= m_model.rowCount())
        return;
    const Product product = m_model.productAt(row);
    if (PosProductModel::stockState(product) == PosProductModel::OutOfStock)
        return;
    // The callback captures only this guarded pointer and not the view model, so it does not
    // depend on the screen still being there.
    QPointer<NoticeCenter> notices = app().notices();
    app().cart()->addToCart(product, [notices](const QString &message) {
        if (notices)
            notices->show(message, NoticeCenter::Red);
    });
}

bool PosViewModel::emptyCatalogueOffered() const
{
    return services() && app().products()->emptyCatalogueOffered();
}

QString PosViewModel::emptyCatalogueText() const
{
    if (!emptyCatalogueOffered())
        return {};
    return QStringLiteral("The server sent an empty product list. Keep selling the %1 products held on this terminal, "
                          "or empty the catalogue?")
        .arg(app().products()->heldProductCount());
}

void PosViewModel::keepCatalogue()
{
    if (services())
        app().products()->keepHeldCatalogue();
}

void PosViewModel::emptyCatalogue()
{
    if (services())
        app().products()->confirmEmptyCatalogue();
}

void PosViewModel::refresh()
{
    if (!services())
        return;
    // The same load as in startLoads but with true passed to getProducts, and with no once-only
    // flag, so it can be repeated.
    startDetached([](QPointer<ProductService> products) -> QCoro::Task<void> {
        if (products)
            co_await products->getProducts(true);
    }(app().products()),
                  QStringLiteral("POS screen: refresh"));
}
