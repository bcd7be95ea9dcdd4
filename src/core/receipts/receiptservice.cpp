#include "receipts/receiptservice.h"

#include "business/businessdetailssource.h"
#include "receipts/returnreceiptlayout.h"
#include "settings/settingsservice.h"

ReceiptService::ReceiptService(BusinessDetailsSource &business, SettingsService &settings, PrintService &print,
                               QString documentsFolder)
    : m_business(business), m_settings(settings), m_printer(print, std::move(documentsFolder))
{
}

QCoro::Task<QString> ReceiptService::printSale(Sale sale)
{
    ReceiptTemplate receipt = ReceiptTemplate::forSale(sale, m_business.details());
    const bool useThermal = m_settings.useThermalPrinter();
    co_return co_await m_printer.printReceipt(std::move(receipt), useThermal);
}

QCoro::Task<QString> ReceiptService::printQuotation(Quotation quotation)
{
    ReceiptTemplate receipt = ReceiptTemplate::forQuotation(quotation, m_business.details());
    const bool useThermal = m_settings.useThermalPrinter();
    co_return co_await m_printer.printReceipt(std::move(receipt), useThermal);
}

QCoro::Task<QString> ReceiptService::printReturn(SaleReturn saleReturn)
{
    const ReceiptTemplate letterhead = ReceiptTemplate::forSale(Sale{}, m_business.details());
    QByteArray pdf = ReturnReceiptLayout::render(saleReturn, letterhead, m_settings.useThermalPrinter());
    co_return co_await m_printer.printDocument(std::move(pdf), ReturnReceiptLayout::jobName(saleReturn));
}
