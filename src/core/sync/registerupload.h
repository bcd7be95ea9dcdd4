#pragma once

#include "net/jsonfields.h"
#include "registers/cashregister.h"
#include "sales/sale.h"

#include <QList>

// The upload of one closed register shift: its body, with the server ids of the sales made
// during the shift.
namespace RegisterUpload {

inline const QString kPath = QStringLiteral("/connector/api/cash-register");
inline const QString kDefaultNote = QStringLiteral("Closed manually via Desktop POS offline sync");

// Uploaded sales made strictly between the shift's opening and closing, in `sales`' order.
QList<Sale> linkedSales(const CashRegister &shift, const QList<Sale> &sales);

// The body of a closed shift (`closedAt` set) and its linked sales.
Json body(const CashRegister &shift, const QList<Sale> &linked, qint64 locationId);

} // namespace RegisterUpload
