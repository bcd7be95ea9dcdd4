/*
 * Pins down the exact JSON text built for the customer display from cart lines and four totals,
 * including key order, a missing variation and an empty cart.
 */
#include "display/cartsnapshot.h"

#include <QTest>

class TestCartSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void snapshotFormat()
    {
        SaleItem plain;
        plain.productId = 1;
        plain.productName = QStringLiteral("Garri ₦ big");
        plain.quantity = 3;
        // Rounding works on the binary value: 33.335 prints as 33.34, but 100.005 is held slightly
        // below the half and prints as 100.00.
        plain.unitPrice = 33.335;
        plain.lineTotal = 100.005;
        SaleItem variation = plain;
        variation.productName = QStringLiteral("Shirt - XL");
        variation.variationId = 71;
        variation.quantity = 1;
        variation.unitPrice = 1234567.5;
        variation.lineTotal = 1234567.5;
        // The totals are subtotal, discount, tax and total, in that order. They do not add up on
        // purpose: the snapshot formats what it is given and calculates nothing, even for a
        // negative total.
        const auto snapshot = cartSnapshot({plain, variation}, 1234667.5, 1234800, 12.5, -120.456);
        QCOMPARE(QByteArray::fromStdString(snapshot.dump()),
                 QByteArray(R"({"items":[)"
                            R"({"product_name":"Garri ₦ big","variation":null,"quantity":3,"unit_price":"33.34","subtotal":"100.00"},)"
                            R"({"product_name":"Shirt - XL","variation":"Ref: 71","quantity":1,"unit_price":"1234567.50","subtotal":"1234567.50"}],)"
                            R"("subtotal":"1234667.50","discount":"1234800.00","tax":"12.50","total":"-120.46","balance":"0.00"})"));

        QCOMPARE(QByteArray::fromStdString(cartSnapshot({}, 0, 0, 0, 0).dump()),
                 QByteArray(R"({"items":[],"subtotal":"0.00","discount":"0.00","tax":"0.00","total":"0.00","balance":"0.00"})"));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestCartSnapshot)
#include "tst_cartsnapshot.moc"
