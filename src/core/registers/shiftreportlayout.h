#pragma once

#include "receipts/receiptfonts.h"
#include "registers/shiftreport.h"

#include <QByteArray>
#include <QString>

// A shift report on paper: the 72 mm roll or an A4 page, as the receipt printer setting says.
class ShiftReportLayout
{
public:
    static QByteArray render(const ShiftReport &report, bool thermal,
                             const ReceiptFonts &fonts = ReceiptFonts::shipped());
    // "ZReport_3" or "XReport": the print job's name and the saved file's first part.
    static QString jobName(const ShiftReport &report);
};
