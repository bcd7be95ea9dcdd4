/*
 * Joins stored records with the business details and the terminal's settings, and sends the result
 * to the printer helper. Sales and quotations become a ReceiptTemplate that the helper lays out; a
 * return is laid out here and goes to the helper as a finished PDF. Details and settings are read
 * anew for each receipt, so changes show on the next one, reprints included.
 */
#include "receipts/receiptservice.h"

#include "business/businessdetailssource.h"
#include "receipts/returnreceiptlayout.h"
#include "settings/settingsservice.h"

ReceiptService::ReceiptService(BusinessDetailsSource &business, SettingsService &settings, PrintService &print,
                               QString documentsFolder)
    : m_business(business), m_settings(settings), m_printer(print, std::move(documentsFolder))
{
}

ReceiptTemplate ReceiptService::saleReceipt(const Sale &sale, const ReceiptParty &party) const
{
    ReceiptTemplate receipt = ReceiptTemplate::forSale(sale, m_business.details(), party);
    // Must follow the building of the template, as it replaces the server's name, address and
    // phone field by field where the terminal has its own.
    receipt.useTerminalLetterhead(m_settings.hasBusinessName() ? m_settings.businessName() : QString(),
                                  m_settings.businessAddress(), m_settings.businessPhone());
    return receipt;
}

ReceiptTemplate ReceiptService::quotationReceipt(const Quotation &quotation, const ReceiptParty &party) const
{
    ReceiptTemplate receipt = ReceiptTemplate::forQuotation(quotation, m_business.details(), party);
    receipt.useTerminalLetterhead(m_settings.hasBusinessName() ? m_settings.businessName() : QString(),
                                  m_settings.businessAddress(), m_settings.businessPhone());
    return receipt;
}

// Sale and party are taken by value because the coroutine can outlive the caller's objects. The
// service itself must live until the task ends, since the helper is its member.
QCoro::Task<QString> ReceiptService::printSale(Sale sale, ReceiptParty party)
{
    ReceiptTemplate receipt = saleReceipt(sale, party);
    const bool useThermal = m_settings.useThermalPrinter();
    co_return co_await m_printer.printReceipt(std::move(receipt), useThermal);
}

QCoro::Task<QString> ReceiptService::printQuotation(Quotation quotation, ReceiptParty party)
{
    ReceiptTemplate receipt = quotationReceipt(quotation, party);
    const bool useThermal = m_settings.useThermalPrinter();
    co_return co_await m_printer.printReceipt(std::move(receipt), useThermal);
}

QCoro::Task<QString> ReceiptService::printReturn(SaleReturn saleReturn)
{
    // The empty sale is only a vehicle: the template is built for its letterhead and currency,
    // while the return's own data goes to the layout separately.
    const ReceiptTemplate letterhead = ReceiptTemplate::forSale(Sale{}, m_business.details());
    QByteArray pdf = ReturnReceiptLayout::render(saleReturn, letterhead, m_settings.useThermalPrinter());
    co_return co_await m_printer.printDocument(std::move(pdf), ReturnReceiptLayout::jobName(saleReturn));
}
