/*
 * Presents the settings as a table of named entries that can be read and changed as text. Each
 * entry pairs a key with a reader, a check and a writer over SettingsService. set() is the path
 * for a change: it finds the entry, runs the check and calls the writer only when the check
 * returned an empty text. The writers rely on that order, since they unpack parsed values without
 * testing them again. The range rules at the end are used by the table and can be called on their
 * own with an already parsed number.
 */
#include "settings/settingstable.h"

#include "settings/settingsservice.h"

#include <optional>

namespace SettingsTable {

namespace {

// The whole trimmed text must be a number: " 60 " gives 60, while "60s", "1.5" and an empty text
// give none.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<bool> flag(const QString &text)
{
    // More spellings are accepted here than SettingsStore::flag() reads back. That works because
    // the writers pass on a bool, which the store saves as "true" or "false".
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"on" || t == u"yes" || t == u"1")
        return true;
    if (t == u"false" || t == u"off" || t == u"no" || t == u"0")
        return false;
    return std::nullopt;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString flagError(const QString &key, const QString &text)
{
    // Parsing is the check, so every text accepted here is one that the entry's writer can unpack.
    return flag(text) ? QString() : QStringLiteral("%1 must be true or false").arg(key);
}

// A whole-number setting checked by `rule` once the text reads as a number.
QString wholeError(const QString &key, const QString &text, QString (*rule)(qint64))
{
    // The two failures get different messages: for sync_interval "abc" is not a whole number,
    // while "45" parses and is then refused by the rule. An empty answer means the text is
    // accepted.
    const std::optional<qint64> value = wholeNumber(text);
    if (!value)
        return QStringLiteral("%1 must be a whole number").arg(key);
    return rule(*value);
}

QString installationOnly(const QString &key)
{
    // Used as a check that refuses every text, which makes the entry read-only through set().
    return QStringLiteral("%1 is set at installation (brimtel-cli setup), not here").arg(key);
}

QString locationError(qint64 id)
{
    // Only the sign is tested: 0 and negative ids are refused, and whether the location exists is
    // not asked.
    return id > 0 ? QString() : QStringLiteral("terminal_location_id must be a location id above 0");
}

QList<Entry> build()
{
    QList<Entry> list;
    // The writer is null, which is allowed only because the check refuses every text, so set()
    // returns before calling it. An entry whose check can pass needs a writer.
    list.append({QStringLiteral("api_base_url"), Kind::Text, QStringLiteral("The back-office server's address"),
                 [](const SettingsService &s) { return s.apiBaseUrl(); },
                 [](const QString &) { return installationOnly(QStringLiteral("api_base_url")); }, nullptr});
    // The writer dereferences wholeNumber() directly. The check has parsed the same text by then;
    // calling a writer on its own with "abc" would unpack an empty optional, which is undefined
    // behaviour.
    list.append({QStringLiteral("sync_interval"), Kind::WholeNumber,
                 QStringLiteral("Seconds between synchronisations (30 to 300, in steps of 10)"),
                 [](const SettingsService &s) { return QString::number(s.syncIntervalSeconds()); },
                 [](const QString &t) { return wholeError(QStringLiteral("sync_interval"), t, syncIntervalError); },
                 [](SettingsService &s, const QString &t) { s.setSyncInterval(*wholeNumber(t)); }});
    // The reader shows the service's default name while none is saved, so a non-empty answer does
    // not prove the key is set.
    list.append({QStringLiteral("business_name"), Kind::Text, QStringLiteral("The business name shown on the settings screen"),
                 [](const SettingsService &s) { return s.businessName(); }, businessNameError,
                 [](SettingsService &s, const QString &t) { s.setBusinessName(t); }});
    // Any text passes, the empty one included, so an address can be blanked again; the same holds
    // for the telephone below.
    list.append({QStringLiteral("business_address"), Kind::Text, QStringLiteral("The business address"),
                 [](const SettingsService &s) { return s.businessAddress(); }, [](const QString &) { return QString(); },
                 [](SettingsService &s, const QString &t) { s.setBusinessAddress(t); }});
    list.append({QStringLiteral("business_phone"), Kind::Text, QStringLiteral("The business telephone"),
                 [](const SettingsService &s) { return s.businessPhone(); }, [](const QString &) { return QString(); },
                 [](SettingsService &s, const QString &t) { s.setBusinessPhone(t); }});
    list.append({QStringLiteral("use_thermal_printer"), Kind::Flag,
                 QStringLiteral("Receipts for 80 mm rolls (true) or A4 invoices (false)"),
                 [](const SettingsService &s) { return flagText(s.useThermalPrinter()); },
                 [](const QString &t) { return flagError(QStringLiteral("use_thermal_printer"), t); },
                 [](SettingsService &s, const QString &t) { s.setUseThermalPrinter(*flag(t)); }});
    // The check looks at the trimmed name, so the writer must trim too, or blanks the check
    // ignored would be stored. An empty text passes and makes setReceiptPrinter() forget the
    // choice.
    list.append({QStringLiteral("receipt_printer"), Kind::Text,
                 QStringLiteral("The printer receipts and reports go to without a dialog (empty: the dialog)"),
                 [](const SettingsService &s) { return s.receiptPrinter(); }, receiptPrinterError,
                 [](SettingsService &s, const QString &t) { s.setReceiptPrinter(t.trimmed()); }});
    list.append({QStringLiteral("cash_drawer"), Kind::Flag,
                 QStringLiteral("Open the cash drawer through the receipt printer after a cash sale and on No Sale"),
                 [](const SettingsService &s) { return flagText(s.cashDrawer()); },
                 [](const QString &t) { return flagError(QStringLiteral("cash_drawer"), t); },
                 [](SettingsService &s, const QString &t) { s.setCashDrawer(*flag(t)); }});
    list.append({QStringLiteral("terminal_location_id"), Kind::WholeNumber,
                 QStringLiteral("The branch this terminal books its sales to"),
                 [](const SettingsService &s) {
                     // This setting has no default, so an unset branch is shown as an empty text.
                     // That text cannot be written back: the check refuses it as not a whole
                     // number.
                     const std::optional<qint64> id = s.terminalLocationId();
                     return id ? QString::number(*id) : QString();
                 },
                 [](const QString &t) { return wholeError(QStringLiteral("terminal_location_id"), t, locationError); },
                 [](SettingsService &s, const QString &t) { s.setTerminalLocationId(*wholeNumber(t)); }});
    list.append({QStringLiteral("scanner_mode"), Kind::Flag,
                 QStringLiteral("A scanned code adds its product to the cart at once"),
                 [](const SettingsService &s) { return flagText(s.scannerMode()); },
                 [](const QString &t) { return flagError(QStringLiteral("scanner_mode"), t); },
                 [](SettingsService &s, const QString &t) { s.setScannerMode(*flag(t)); }});
    list.append({QStringLiteral("scan_min_length"), Kind::WholeNumber,
                 QStringLiteral("Fewest keys a scan has, Enter or Tab not counted (2 to 64)"),
                 [](const SettingsService &s) { return QString::number(s.scanMinLength()); },
                 [](const QString &t) { return wholeError(QStringLiteral("scan_min_length"), t, scanMinLengthError); },
                 [](SettingsService &s, const QString &t) { s.setScanMinLength(*wholeNumber(t)); }});
    list.append({QStringLiteral("scan_key_gap_ms"), Kind::WholeNumber,
                 QStringLiteral("Most milliseconds between two keys of a scan (5 to 100)"),
                 [](const SettingsService &s) { return QString::number(s.scanKeyGapMs()); },
                 [](const QString &t) { return wholeError(QStringLiteral("scan_key_gap_ms"), t, scanKeyGapError); },
                 [](SettingsService &s, const QString &t) { s.setScanKeyGapMs(*wholeNumber(t)); }});
    // The reader shows the value after the service's clamp, so it can differ from the number in a
    // file edited by hand.
    list.append({QStringLiteral("catalogue_page_size"), Kind::WholeNumber,
                 QStringLiteral("Products asked for in one page of the catalogue (10 to 10000)"),
                 [](const SettingsService &s) { return QString::number(s.cataloguePageSize()); },
                 [](const QString &t) { return wholeError(QStringLiteral("catalogue_page_size"), t, cataloguePageSizeError); },
                 [](SettingsService &s, const QString &t) { s.setCataloguePageSize(*wholeNumber(t)); }});
    list.append({QStringLiteral("catalogue_stall_seconds"), Kind::WholeNumber,
                 QStringLiteral("Seconds a catalogue page may bring nothing before it is asked for again (1 to 600)"),
                 [](const SettingsService &s) { return QString::number(s.catalogueStallSeconds()); },
                 [](const QString &t) { return wholeError(QStringLiteral("catalogue_stall_seconds"), t, catalogueStallError); },
                 [](SettingsService &s, const QString &t) { s.setCatalogueStallSeconds(*wholeNumber(t)); }});
    list.append({QStringLiteral("oauth_client_id"), Kind::Text, QStringLiteral("The client id for token requests"),
                 [](const SettingsService &s) { return s.oauthClientId().value_or(QString()); },
                 [](const QString &) { return installationOnly(QStringLiteral("oauth_client_id")); }, nullptr});
    // Read-only through set() like the client id. The extra last value is given for this entry
    // alone; the others leave that member at its default.
    list.append({QStringLiteral("oauth_client_secret"), Kind::Text, QStringLiteral("The client secret for token requests"),
                 [](const SettingsService &s) { return s.oauthClientSecret().value_or(QString()); },
                 [](const QString &) { return installationOnly(QStringLiteral("oauth_client_secret")); }, nullptr, true});
    return list;
}

} // namespace

const QList<Entry> &entries()
{
    // Built on the first call and not changed afterwards, so references and pointers into the list
    // stay valid while the program runs.
    static const QList<Entry> table = build();
    return table;
}

const Entry *find(const QString &key)
{
    // Keys are compared exactly, case included. The pointer leads into the shared table and must
    // not be deleted; null means there is no such key.
    for (const Entry &e : entries())
        if (e.key == key)
            return &e;
    return nullptr;
}

QString set(SettingsService &settings, const QString &key, const QString &text)
{
    const Entry *entry = find(key);
    if (!entry)
        return QStringLiteral("no setting named \"%1\"").arg(key);
    // The check must come before the write: it guards the unpacking in the writers and keeps
    // installation entries from reaching their null writer.
    const QString refusal = entry->check(text);
    if (!refusal.isEmpty())
        return refusal;
    // A failed save is not reported through the returned text: the store's AppError passes through
    // to the caller.
    entry->write(settings, text);
    return {};
}

QString businessNameError(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("Please enter business name") : QString();
}

QString receiptPrinterError(const QString &name)
{
    // A print queue's name: printable, without blanks, "/" or "#" (the system refuses those).
    for (const QChar c : name.trimmed())
        if (!c.isPrint() || c.isSpace() || c == u'/' || c == u'#')
            return QStringLiteral("receipt_printer must be a printer name without blanks, \"/\" or \"#\"");
    // An empty name reaches this point without a complaint, because the loop has nothing to look
    // at; that is how the choice can be cleared. The length is counted without the outer blanks.
    if (name.trimmed().size() > 127)
        return QStringLiteral("receipt_printer must be at most 127 characters");
    return {};
}

QString syncIntervalError(qint64 seconds)
{
    // The remainder test enforces the steps: 60 passes, while 65 leaves 5 and is refused although
    // it lies within the range.
    if (seconds < kMinSyncInterval || seconds > kMaxSyncInterval || seconds % kSyncIntervalStep != 0)
        return QStringLiteral("The sync interval must be 30 to 300 seconds, in steps of 10");
    return {};
}

QString scanMinLengthError(qint64 keys)
{
    // Both ends are allowed. The message spells the limits out, so a change to the constants needs
    // a change to the text here and in the entry's description.
    if (keys < kMinScanLength || keys > kMaxScanLength)
        return QStringLiteral("A scan must be 2 to 64 keys long");
    return {};
}

QString scanKeyGapError(qint64 milliseconds)
{
    if (milliseconds < kMinScanGap || milliseconds > kMaxScanGap)
        return QStringLiteral("The time between scanner keys must be 5 to 100 ms");
    return {};
}

QString cataloguePageSizeError(qint64 products)
{
    // Uses the same constants as the clamp in SettingsService::cataloguePageSize(), so a number
    // accepted here is read back unchanged.
    if (products < SettingsService::kMinCataloguePageSize || products > SettingsService::kMaxCataloguePageSize)
        return QStringLiteral("A catalogue page must be 10 to 10000 products");
    return {};
}

QString catalogueStallError(qint64 seconds)
{
    // Shares its limits with the clamp in catalogueStallSeconds(): 1 and 600 are accepted, 0 and
    // 601 are refused here instead of being adjusted silently.
    if (seconds < SettingsService::kMinCatalogueStall || seconds > SettingsService::kMaxCatalogueStall)
        return QStringLiteral("The catalogue stall time must be 1 to 600 seconds");
    return {};
}

} // namespace SettingsTable
