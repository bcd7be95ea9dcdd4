#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class BusinessDetailsSource;
class CartDisplay;
class CartProvider;

// Mirrors the cart on the customer display: every change of the cart is sent as a snapshot
// while a display window is held. The cart knows nothing of the display; this side listens.
class CartMirror : public QObject
{
    Q_OBJECT
public:
    CartMirror(CartProvider &cart, BusinessDetailsSource &business, CartDisplay &display, QObject *parent = nullptr);

    // Opens the display (or brings it forward) with the business's launch map.
    QCoro::Task<void> launchCustomerDisplay();

private:
    void send();

    CartProvider &m_cart;
    BusinessDetailsSource &m_business;
    CartDisplay &m_display;
};
