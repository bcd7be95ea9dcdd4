#include "logfile.h"

#include "app/appidentity.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <cstdio>

LogFile::LogFile(QString path, Options options) : m_path(std::move(path)), m_options(options) {}

LogFile::~LogFile() = default;

QString LogFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u'/' + AppIdentity::applicationName()
        + QStringLiteral(".log");
}

bool LogFile::open()
{
    if (m_file.isOpen())
        return true;
    if (m_failed)
        return false;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        // Said once on the console: the log must not repeat its own failure on every line.
        std::fprintf(stderr, "Diagnostic log file %s cannot be written: %s\n", qPrintable(m_path),
                     qPrintable(m_file.errorString()));
        m_failed = true;
        return false;
    }
    return true;
}

void LogFile::rotate()
{
    m_file.close();
    for (int i = m_options.keptFiles; i >= 1; --i) {
        const QString older = m_path + u'.' + QString::number(i);
        QFile::remove(older);
        const QString newer = i == 1 ? m_path : m_path + u'.' + QString::number(i - 1);
        if (QFile::exists(newer))
            QFile::rename(newer, older);
    }
    // With no file kept, the full file is simply started afresh.
    QFile::remove(m_path);
}

void LogFile::write(const QString &line)
{
    const QByteArray bytes = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + line + u'\n').toUtf8();
    QMutexLocker lock(&m_mutex);
    if (!open())
        return;
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_options.maxBytes) {
        rotate();
        if (!open())
            return;
    }
    m_file.write(bytes);
    // Written through at once: the lines before a crash are the ones support needs.
    m_file.flush();
}
