/*
 * Turns a flat argument list into option values in one pass during construction and stops at the
 * first argument it refuses. Values read before that point stay stored, so a caller checks ok()
 * before using value() or has().
 */
#include "cliargs.h"

CliArgs::CliArgs(const QStringList &args, const QStringList &allowed)
{
    static const QStringList secretOptions{QStringLiteral("password"), QStringLiteral("client-secret"),
                                           QStringLiteral("secret"), QStringLiteral("token")};
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--"))) {
            m_error = QStringLiteral("unexpected argument \"%1\"").arg(arg);
            return;
        }
        arg = arg.mid(2);
        QString value;
        // Only the first '=' splits: "--name=a=b" gives "a=b", and "--name=" gives an empty value
        // without taking the next argument.
        const qsizetype eq = arg.indexOf(u'=');
        if (eq >= 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
        }
        if (secretOptions.contains(arg)) {
            // The value is not echoed back: it may already be the secret.
            m_error = QStringLiteral("--%1 is not accepted: secrets are read from standard input").arg(arg);
            return;
        }
        if (!allowed.contains(arg)) {
            m_error = QStringLiteral("unknown option --%1").arg(arg);
            return;
        }
        if (eq < 0) {
            if (i + 1 >= args.size()) {
                m_error = QStringLiteral("--%1 needs a value").arg(arg);
                return;
            }
            // Taken as it stands, even when it begins with "--"; the increment keeps it from being
            // read again as an option.
            value = args.at(++i);
        }
        // A repeated option replaces the earlier value.
        m_values.insert(arg, value);
    }
}
