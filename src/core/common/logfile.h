#pragma once

#include <QFile>
#include <QMutex>
#include <QString>

// The diagnostic log's copy on disk, for a shop to send to support. Each line is appended with
// its local time. When the file would pass `maxBytes` it is moved aside to NAME.1 (NAME.1 to
// NAME.2, and so on; the oldest beyond `keptFiles` is deleted), so the files together stay
// within (keptFiles + 1) * maxBytes. Safe to call from any thread. A file that cannot be
// written loses its lines; the log's other outlets still get them.
class LogFile
{
public:
    struct Options
    {
        qint64 maxBytes = 1024 * 1024;
        int keptFiles = 2;
    };

    explicit LogFile(QString path, Options options);
    explicit LogFile(QString path) : LogFile(std::move(path), Options{}) {}
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    const QString &path() const { return m_path; }
    void write(const QString &line);

    // The terminal's log file in its per-user data folder. Needs the application's names set
    // (AppIdentity::apply), so the operator tool finds the file the terminal writes.
    static QString defaultPath();

private:
    bool open();
    void rotate();

    const QString m_path;
    const Options m_options;
    QMutex m_mutex;
    QFile m_file;
    bool m_failed = false;
};
