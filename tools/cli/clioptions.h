#pragma once

#include <QCommandLineOption>
#include <QMap>
#include <QString>
#include <QStringList>

// A subcommand's arguments as read by a QCommandLineParser with its options and --help.
// Options that would carry a secret are refused before anything else: secrets are only ever
// read from standard input, and the refusal never echoes the value.
class CliOptions
{
public:
    // What parsing asks of the program: run the command, print its help, or refuse.
    enum class Outcome { Run, Help, Misuse };

    // `usage` is the command's usage line (without the program name), `args` its own arguments
    // (after its name).
    static CliOptions parse(const QString &usage, const QString &summary, const QList<QCommandLineOption> &options,
                            const QStringList &args, bool takesArguments = false);

    Outcome outcome() const { return m_outcome; }
    // The help text or the misuse, by outcome.
    const QString &text() const { return m_text; }

    QString value(const QString &name) const { return m_values.value(name); }
    bool has(const QString &name) const { return m_values.contains(name); }
    // The arguments as given, for a command that hands them on whole.
    const QStringList &arguments() const { return m_arguments; }
    // The plain arguments, for a command that takes them.
    const QStringList &positional() const { return m_positional; }

private:
    Outcome m_outcome = Outcome::Run;
    QString m_text;
    QMap<QString, QString> m_values;
    QStringList m_arguments;
    QStringList m_positional;
};
