/*
 * Checks the typed texts, has the server create the product and adds the product it returns to the
 * cart. submit starts the _submit coroutine detached; a check that fails there shows a notice and
 * ends before m_isSaving is set, so the user can correct the text and submit again.
 */
#include "quickaddproductviewmodel.h"

#include "auth/authservice.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/money.h"
#include "products/productservice.h"
#include "sales/cartprovider.h"
#include "shell/appservices.h"

#include "common/guarded.h"

#include <QPointer>

QuickAddProductViewModel::QuickAddProductViewModel(QObject *parent) : ScreenViewModel(parent) {}

void QuickAddProductViewModel::setTexts(const QString &name, const QString &price, const QString &sku)
{
    m_nameText = name;
    m_priceText = price;
    m_skuText = sku;
    emit textsChanged();
}

void QuickAddProductViewModel::setSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    m_isSaving = saving;
    emit isSavingChanged();
}

void QuickAddProductViewModel::submit()
{
    if (!services() || m_isSaving)
        return;
    startDetached(_submit(), QStringLiteral("Quick add product"));
}

QCoro::Task<void> QuickAddProductViewModel::_submit()
{
    // A product made here is sold at once: the server's permission to create products is asked.
    if (!app().auth()->hasPermission(QStringLiteral("product.create"))) {
        notify(QStringLiteral("Access Denied: Adding products not allowed"), NoticeCenter::Red);
        co_return;
    }
    const QString name = m_nameText.trimmed();
    const QString priceText = m_priceText.trimmed();
    if (name.isEmpty() || priceText.isEmpty()) {
        notify(QStringLiteral("Name and Price are required."), NoticeCenter::Red);
        co_return;
    }
    const TypedAmount typed = readTypedAmount(priceText, money(), false);
    // Zero and negative prices are refused along with text that cannot be read as an amount.
    if (!typed.ok() || !typed.amount->isPositive()) {
        notify(QStringLiteral("Invalid price value."), NoticeCenter::Red);
        co_return;
    }
    const std::optional<double> price = typed.amount->toReal();
    // Taken before the wait, because the view model may be gone when it ends. After it, members
    // are touched only if ownerGone() is false, while the failure notice needs just this pointer.
    QPointer<NoticeCenter> notices = app().notices();
    QPointer<CartProvider> cart = app().cart();
    // QCoro tasks run at once up to their first wait, so a second submit already finds m_isSaving
    // true and does not create the product twice.
    setSaving(true);
    auto step = co_await guarded(this, app().products()->createProduct(name, m_skuText.trimmed(), *price));
    if (step.failed()) {
        if (notices)
            notices->show(QStringLiteral("Error: ") + step.failure(), NoticeCenter::Red);
    } else if (const std::optional<Product> &product = step.value(); product && !step.ownerGone() && cart) {
        cart->addToCart(*product);
        if (notices)
            notices->show(QStringLiteral("Product created & added to cart!"), NoticeCenter::Dark);
        // Saving ends before created() is emitted, so its handlers find the form idle, and nothing
        // touches the view model after them.
        setSaving(false);
        emit created();
        co_return;
    }
    if (!step.ownerGone())
        setSaving(false);
}
