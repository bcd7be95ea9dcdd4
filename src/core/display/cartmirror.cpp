/*
 * Each snapshot is built afresh from the cart's current lines and figures, so a missed update is
 * made good by the next one.
 */
#include "display/cartmirror.h"

#include "business/businessdetailssource.h"
#include "display/cartdisplay.h"
#include "display/cartsnapshot.h"
#include "sales/cartprovider.h"

#include "common/guarded.h"

CartMirror::CartMirror(CartProvider &cart, BusinessDetailsSource &business, CartDisplay &display, QObject *parent)
    : QObject(parent), m_cart(cart), m_business(business), m_display(display)
{
    // With this as the context object, Qt drops the connection when the mirror is destroyed, so
    // the lambda cannot run on a dead one.
    connect(&m_cart, &CartProvider::changed, this, [this] {
        if (m_display.isSecondaryWindowOpen())
            send();
    });
}

QCoro::Task<void> CartMirror::launchCustomerDisplay()
{
    // The mirror may be destroyed during this wait, so ownerGone() is asked before a member is
    // used again.
    auto launched = co_await guarded(this, m_display.launchCustomerDisplay(customerDisplayLaunchMap(m_business.details())));
    launched.rethrow();
    // A window opened on a cart with lines shows them now, not at the cart's next change.
    if (!launched.ownerGone() && m_display.isSecondaryWindowOpen())
        send();
}

void CartMirror::send()
{
    m_display.updateCart(cartSnapshot(m_cart.items(), m_cart.subtotal(), m_cart.discountTotal(), m_cart.taxAmount(),
                                      m_cart.total()));
}
