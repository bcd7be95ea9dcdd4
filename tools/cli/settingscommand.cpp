/*
 * Lists, prints and changes settings, driven by the entries of SettingsTable, which supply the
 * key, summary, kind and reader of a setting. The first argument picks the action, and the
 * argument count must match it exactly; anything else ends in the usage message. Values pass
 * through one masking helper before they are printed, so a new output path has to use it too. Exit
 * codes are 0 for success, 1 for an unknown key or refused value, and 2 for misuse.
 */
#include "clicommand.h"
#include "clicontext.h"

#include "settings/settingsservice.h"
#include "settings/settingstable.h"
#include "settings/settingsstore.h"

namespace {

const QString kUsage = QStringLiteral("settings list | get KEY | set KEY VALUE");

QString kindName(SettingsTable::Kind kind)
{
    // Text leaves the switch and shares the final return, so the function still returns a name for
    // a value outside the enum.
    switch (kind) {
    case SettingsTable::Kind::Flag: return QStringLiteral("true/false");
    case SettingsTable::Kind::WholeNumber: return QStringLiteral("whole number");
    case SettingsTable::Kind::Text: break;
    }
    return QStringLiteral("text");
}

// A secret is only said to be there or not.
QString shown(const SettingsTable::Entry &entry, const QString &value)
{
    // An unset secret prints as an empty value, which is how it is told apart from a stored one.
    if (entry.secret)
        return value.isEmpty() ? QString() : QStringLiteral("(set)");
    return value;
}

int misuse(CliContext &context, const QString &text)
{
    context.err() << "settings: " << text << "\nUsage: brimtel-cli " << kUsage << Qt::endl;
    return 2;
}

} // namespace

// Reads and writes the settings file directly, with the settings screen's checks. A refused
// value writes nothing.
QCoro::Task<int> runSettings(CliContext &context, CliOptions options)
{
    const QStringList args = options.positional();
    // value(0) gives an empty string when there are no arguments, so a bare "settings" falls
    // through to the misuse message instead of reading past the list.
    const QString action = args.value(0);
    SettingsService &settings = context.settings();
    if (action == QLatin1String("list") && args.size() == 1) {
        for (const SettingsTable::Entry &entry : SettingsTable::entries()) {
            // The default mark follows the key's presence in the store, not its value: a stored
            // value equal to the default is printed without the mark.
            const bool stored = settings.store().contains(entry.key);
            context.out() << entry.key << " = " << shown(entry, entry.read(settings)) << (stored ? "" : "  (default)")
                          << "\n    " << entry.summary << "; " << kindName(entry.kind) << "\n";
        }
        context.out() << Qt::flush;
        co_return 0;
    }
    if (action == QLatin1String("get") && args.size() == 2) {
        const SettingsTable::Entry *entry = SettingsTable::find(args.at(1));
        if (!entry) {
            context.err() << "settings: no setting named \"" << args.at(1) << "\" (brimtel-cli settings list shows them)" << Qt::endl;
            co_return 1;
        }
        context.out() << shown(*entry, entry->read(settings)) << Qt::endl;
        co_return 0;
    }
    if (action == QLatin1String("set") && args.size() == 3) {
        // An empty string means the value was accepted; otherwise the text is the reason for the
        // refusal.
        const QString refusal = SettingsTable::set(settings, args.at(1), args.at(2));
        if (!refusal.isEmpty()) {
            context.err() << "settings: " << refusal << "; nothing was written" << Qt::endl;
            co_return 1;
        }
        // The value is read back from the settings rather than echoed from the argument, so the
        // output shows what is now in effect.
        context.out() << args.at(1) << " = " << shown(*SettingsTable::find(args.at(1)), SettingsTable::find(args.at(1))->read(settings))
                      << Qt::endl;
        co_return 0;
    }
    co_return misuse(context, action.isEmpty() ? QStringLiteral("say list, get or set") : QStringLiteral("wrong arguments"));
}

CliCommand settingsCommand()
{
    CliCommand command{QStringLiteral("settings"), kUsage,
                       QStringLiteral("show or change the terminal's settings, checked as the settings screen checks them"),
                       {}, runSettings};
    command.takesArguments = true;
    return command;
}
