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

    QCoro::Task<QString> printSale(Sale sale);
    QCoro::Task<QString> printQuotation(Quotation quotation);
    // The return receipt of an accepted return: credit note number, lines, refund and method.
    QCoro::Task<QString> printReturn(SaleReturn saleReturn);

    PrinterHelper &printerHelper() { return m_printer; }

private:
    BusinessDetailsSource &m_business;
    SettingsService &m_settings;
    PrinterHelper m_printer;
};
