#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>

// Reads produced PDFs back with the poppler tools, the way a person checking a print would.
namespace probe {

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << args << p.readAllStandardError();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Keeps the bytes in a file for the tools.
class PdfFile
{
public:
    explicit PdfFile(const QByteArray &pdf) : m_file(QDir::tempPath() + QStringLiteral("/receipt-probe-XXXXXX.pdf"))
    {
        if (m_file.open()) {
            m_file.write(pdf);
            m_file.flush();
        }
    }
    QString path() const { return m_file.fileName(); }

    QString text() const { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path(), QStringLiteral("-")}); }
    QString rawText() const { return run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path(), QStringLiteral("-")}); }
    QString info() const { return run(QStringLiteral("pdfinfo"), {path()}); }
    QString fonts() const { return run(QStringLiteral("pdffonts"), {path()}); }

    int pages() const
    {
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QSizeF pageSize() const
    {
        const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info());
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
    }
    // Lowest text line on the page (its bottom edge, from the top), from pdftotext -bbox.
    double lowestTextBottom() const
    {
        const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path(), QStringLiteral("-")});
        double lowest = 0;
        static const QRegularExpression word(QStringLiteral("<word [^>]*yMax=\"([\\d.]+)\""));
        for (auto it = word.globalMatch(html); it.hasNext();)
            lowest = std::max(lowest, it.next().captured(1).toDouble());
        return lowest;
    }

private:
    mutable QTemporaryFile m_file;
};

// The order of the needles in the text: each must come after the previous one.
inline bool inOrder(const QString &text, const QStringList &needles, QString *missing = nullptr)
{
    qsizetype from = 0;
    for (const QString &n : needles) {
        const qsizetype at = text.indexOf(n, from);
        if (at < 0) {
            if (missing)
                *missing = n;
            return false;
        }
        from = at + n.size();
    }
    return true;
}

} // namespace probe
