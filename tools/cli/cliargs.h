#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// "--name value" options of one subcommand. Unknown options, missing values and options that
// would carry a secret are refused: secrets are only ever read from standard input.
class CliArgs
{
public:
    CliArgs(const QStringList &args, const QStringList &allowed);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QString value(const QString &name) const { return m_values.value(name); }
    bool has(const QString &name) const { return m_values.contains(name); }

private:
    QMap<QString, QString> m_values;
    QString m_error;
};
