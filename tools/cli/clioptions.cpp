/*
 * Turns a subcommand's raw arguments into an outcome, a text and the option values. The steps run
 * in a fixed order and the first that applies decides: secret options, parser errors, help, then
 * stray plain arguments. Only a result with outcome Run has its option values filled in.
 */
#include "clioptions.h"

#include <QCommandLineParser>

namespace {

// The option's name as written after "-" or "--", without a value given with "=".
QString optionName(const QString &arg)
{
    // For "--token=abc" this leaves "token=abc"; the "=" is at index 5, so "token" is returned.
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype eq = name.indexOf(u'=');
    return eq >= 0 ? name.left(eq) : name;
}

} // namespace

CliOptions CliOptions::parse(const QString &usage, const QString &summary, const QList<QCommandLineOption> &options,
                             const QStringList &args, bool takesArguments)
{
    static const QStringList secretOptions{QStringLiteral("password"), QStringLiteral("client-secret"),
                                           QStringLiteral("secret"), QStringLiteral("token")};
    CliOptions result;
    // Kept before any check, so arguments() is filled whatever the outcome.
    result.m_arguments = args;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        // Runs ahead of the parser, whose error text could repeat what was typed. Only the name
        // goes into the message.
        if (arg.startsWith(u'-') && secretOptions.contains(optionName(arg))) {
            result.m_outcome = Outcome::Misuse;
            result.m_text = QStringLiteral("--%1 is not accepted: secrets are read from standard input").arg(optionName(arg));
            return result;
        }
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(summary);
    parser.addHelpOption();
    parser.addOptions(options);
    // The parser skips the first entry as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("brimtel-cli")} + args)) {
        result.m_outcome = Outcome::Misuse;
        result.m_text = parser.errorText();
        return result;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // The parser's own first line names the program only; the command belongs there too.
        QString help = parser.helpText();
        // Keeps the parser's text from its first line break on, so only the usage line is
        // replaced.
        help = QStringLiteral("Usage: brimtel-cli ") + usage + help.mid(help.indexOf(u'\n'));
        result.m_outcome = Outcome::Help;
        result.m_text = help;
        return result;
    }
    result.m_positional = parser.positionalArguments();
    // Comes after the help check, so "logout extra --help" still prints the help.
    if (!takesArguments && !parser.positionalArguments().isEmpty()) {
        result.m_outcome = Outcome::Misuse;
        result.m_text = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return result;
    }
    for (const QCommandLineOption &option : options) {
        // Values are stored under the option's last name only, so has() and value() must be asked
        // with that one. A flag without a value is stored as an empty string, which has() still
        // reports.
        const QString name = option.names().constLast();
        if (parser.isSet(name))
            result.m_values.insert(name, option.valueName().isEmpty() ? QString() : parser.value(name));
    }
    return result;
}
