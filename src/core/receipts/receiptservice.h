#pragma once

#include "receipts/printerhelper.h"
#include "sales/quotation.h"
#include "sales/sale.h"
#include "sales/salereturn.h"

#include <QCoro/QCoroTask>
#include <QString>

class BusinessDetailsSource;
class PrintService;
class SettingsService;

// Prints a stored sale or quotation with the current business details, in the layout the
// printer setting asks for, and returns the path of the saved copy. Holds no state.
class ReceiptService
{
public:
    ReceiptService(BusinessDetailsSource &business, SettingsService &settings, PrintService &print,
                   QString documentsFolder = PrinterHelper::defaultDocumentsFolder());

    // `party`: the buyer's name, the cashier and the cash tendered, as the caller knows them.
    // The settings screen's business name, address and phone head the receipt when set.
    QCoro::Task<QString> printSale(Sale sale, ReceiptParty party = {});
    QCoro::Task<QString> printQuotation(Quotation quotation, ReceiptParty party = {});
    ReceiptTemplate saleReceipt(const Sale &sale, const ReceiptParty &party = {}) const;
    ReceiptTemplate quotationReceipt(const Quotation &quotation, const ReceiptParty &party = {}) const;
    // The return receipt of an accepted return: credit note number, lines, refund and method.
    QCoro::Task<QString> printReturn(SaleReturn saleReturn);

    PrinterHelper &printerHelper() { return m_printer; }

private:
    BusinessDetailsSource &m_business;
    SettingsService &m_settings;
    PrinterHelper m_printer;
};
