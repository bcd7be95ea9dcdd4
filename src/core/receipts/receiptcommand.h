#pragma once

#include <QCommandLineOption>
#include <QStringList>
#include <QTextStream>

class BusinessDetailsSource;
class RecordStore;
class SettingsService;

// brimtel-cli receipt --sale LOCALID | --quotation LOCALID [--a4 | --thermal] --out FILE
//
// Writes the PDF of a stored sale (sales_box) or quotation (quotations_box) to FILE: no print
// dialog, no saved copy. LOCALID is the full local id or the short id printed on the receipt
// (any case), when it names one record. Without --a4 or --thermal the layout follows the
// terminal's printer setting when `settings` is given, else the thermal receipt.
// `args` are the command's own arguments (after "receipt"); the store must have its record
// types registered (StoreSetup::init); a missing box is opened. Needs a QGuiApplication.
// Returns 0 on success, 1 when the record cannot be found or the file written, 2 on misuse.
int runReceiptCommand(const QStringList &args, RecordStore &store, const BusinessDetailsSource *business,
                      const SettingsService *settings, QTextStream &out, QTextStream &err);

// The command's options (without --help), for a QCommandLineParser.
QList<QCommandLineOption> receiptCommandOptions();

// The usage text of the command.
QString receiptCommandUsage();
