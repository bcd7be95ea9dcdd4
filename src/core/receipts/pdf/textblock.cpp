/*
 * Measures, wraps and draws one styled text with QTextLayout. naturalWidth() uses a throwaway
 * layout without wrapping, while layout() builds the one that is kept and that paint() draws. Each
 * layout() replaces the previous result, so a block can be laid out again at another width.
 */
#include "receipts/pdf/textblock.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace pdf {

namespace {

QString paragraphText(QString text)
{
    // QTextLayout breaks lines at U+2028 only; stored names may carry plain line ends or tabs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CRLF pairs are already single line ends here; replacing both characters separately would
    // give two breaks.
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\r', QChar::LineSeparator);
    text.replace(u'\t', u' ');
    return text;
}

} // namespace

TextBlock::TextBlock(QString text, TextStyle style) : m_text(paragraphText(std::move(text))), m_style(std::move(style)) {}

double TextBlock::naturalWidth(QPaintDevice *device)
{
    QTextLayout probe(m_text, m_style.font(), device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    probe.setTextOption(option);
    probe.beginLayout();
    double widest = 0;
    for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
        // Wide enough to hold any ordinary line; with wrapping off, the text breaks only at its
        // own line separators.
        line.setLineWidth(1e6);
        widest = std::max(widest, line.naturalTextWidth());
    }
    probe.endLayout();
    return widest;
}

double TextBlock::layout(QPaintDevice *device, double width)
{
    m_layout = std::make_unique<QTextLayout>(m_text, m_style.font(), device);
    QTextOption option(m_style.alignment & Qt::AlignHorizontal_Mask);
    // A word too long for the line is broken inside, so it does not run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
    m_layout->setCacheEnabled(true);
    double y = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        // A negative width is treated as zero.
        line.setLineWidth(std::max(width, 0.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    return y;
}

void TextBlock::paint(QPainter &painter, const QRectF &box) const
{
    // Nothing is drawn until layout() has run.
    if (!m_layout)
        return;
    painter.setPen(m_style.color);
    m_layout->draw(&painter, box.topLeft());
}

std::unique_ptr<TextBlock> text(QString text, TextStyle style)
{
    return std::make_unique<TextBlock>(std::move(text), std::move(style));
}

} // namespace pdf
