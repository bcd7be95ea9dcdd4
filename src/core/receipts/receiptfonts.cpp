/*
 * Registers the receipt font files with Qt's font database and answers which family name to use
 * for a given weight and slant. Each face is loaded separately and kept as an optional name, so
 * one missing file affects only its own face. Lookups fall back to a standard family that is
 * worked out once.
 */
#include "receipts/receiptfonts.h"

#include "common/log.h"

#include <QFontDatabase>
#include <QStringList>

// Resources of a static library are only linked in when something calls their initialiser.
static void initReceiptFontResources()
{
    // The macro declares a function at the point of use, so it must stay outside any namespace or
    // the link fails.
    Q_INIT_RESOURCE(receipt_fonts);
}

namespace {

const QString kResourceDir = QStringLiteral(":/brimtel/fonts/");

std::optional<QString> loadFace(const QString &file)
{
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0) {
        blog(QStringLiteral("Receipt font not loaded, using the standard face: ") + file);
        return std::nullopt;
    }
    // Text is set by family name, not by file, so the name the database reports is what has to be
    // kept.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    return families.first();
}

} // namespace

const ReceiptFonts &ReceiptFonts::shipped()
{
    // The static local makes loading happen on the first call only. A QGuiApplication must exist
    // by then, because the font database needs it.
    static const ReceiptFonts fonts = [] {
        initReceiptFontResources();
        return load(kResourceDir + QStringLiteral("NotoSans-Regular.ttf"),
                    kResourceDir + QStringLiteral("NotoSans-Bold.ttf"),
                    kResourceDir + QStringLiteral("NotoSans-Italic.ttf"));
    }();
    return fonts;
}

ReceiptFonts ReceiptFonts::load(const QString &regularFile, const QString &boldFile, const QString &italicFile)
{
    ReceiptFonts fonts;
    fonts.m_regular = loadFace(regularFile);
    fonts.m_bold = loadFace(boldFile);
    fonts.m_italic = loadFace(italicFile);
    return fonts;
}

bool ReceiptFonts::hasFace(bool bold, bool italic) const
{
    if (bold && italic)
        return false;
    if (bold)
        return m_bold.has_value();
    if (italic)
        return m_italic.has_value();
    return m_regular.has_value();
}

QString ReceiptFonts::family(bool bold, bool italic) const
{
    if (bold && italic)
        return standardFamily();
    // If only the bold file failed to load, bold text moves to the standard family while regular
    // and italic keep their own faces.
    const std::optional<QString> &face = bold ? m_bold : italic ? m_italic : m_regular;
    return face.value_or(standardFamily());
}

QString ReceiptFonts::standardFamily()
{
    static const QString family = [] {
        const QString liberation = QStringLiteral("Liberation Sans");
        return QFontDatabase::hasFamily(liberation) ? liberation : QStringLiteral("Helvetica");
    }();
    return family;
}
