#pragma once

#include <QString>
#include <optional>

// The faces the receipts are set in. Noto Sans regular, bold and italic ship inside the
// program; a face that cannot be loaded is replaced by the standard sans (Liberation Sans,
// metric-compatible with Helvetica, else whatever the system gives for "Helvetica"), and so
// is bold italic, which is not shipped.
class ReceiptFonts
{
public:
    // The shipped faces, registered with the font database once per run.
    static const ReceiptFonts &shipped();
    // Registers the given files; a file that does not load leaves its face to the standard sans.
    static ReceiptFonts load(const QString &regularFile, const QString &boldFile, const QString &italicFile);

    // The family to ask for a style in.
    QString family(bool bold, bool italic) const;
    bool hasFace(bool bold, bool italic) const;
    static QString standardFamily();

private:
    std::optional<QString> m_regular;
    std::optional<QString> m_bold;
    std::optional<QString> m_italic;
};
