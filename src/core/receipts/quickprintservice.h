#pragma once

#include "receipts/printservice.h"

#include <functional>

class PrinterQueue;
class SettingsService;

// Quick print: with a receipt printer chosen in the settings, documents go straight to it; the
// dialog is offered only when none is chosen, or when the chosen one is missing (the cashier is
// told, so a receipt still comes out of some printer).
class QuickPrintService : public PrintService
{
public:
    using Notice = std::function<void(const QString &text)>;

    QuickPrintService(SettingsService &settings, PrinterQueue &queue, PrintService &dialog, Notice notice = {});

    QCoro::Task<void> printPdf(QByteArray pdf, QString jobName) override;

private:
    SettingsService &m_settings;
    PrinterQueue &m_queue;
    PrintService &m_dialog;
    Notice m_notice;
};
