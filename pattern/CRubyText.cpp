/*
 * Draws text with small readings centred above their words. The constructor cuts the text into
 * runs, and Flow places them line by line for a given width. Measuring, painting and Layout all go
 * through Flow, so they break lines at the same places.
 */
#include "CRubyText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

CRubyText::CRubyText(std::u16string strText, std::vector<WordReading> vecReadings, QWidget* parent)
    : QWidget(parent)
{
    const std::vector<WordReading> vecIn = ReadingsIn(strText, vecReadings);
    // End of the last word matched. Each search starts here, so words are taken from left to right
    // without overlap; a reading whose word isn't found from here on is skipped and its text stays
    // plain.
    std::size_t nFrom = 0;
    const auto plain = [this](std::u16string_view text) {
        const QString str = QString::fromStdU16String(std::u16string(text));
        // A surrogate pair stays one unit.
        for (qsizetype i = 0; i < str.size(); ++i) {
            // A character outside the basic plane takes two UTF-16 units; cutting between them
            // would draw two broken halves.
            const qsizetype n = str.at(i).isHighSurrogate() && i + 1 < str.size() ? 2 : 1;
            m_runs.push_back({str.mid(i, n), QString()});
            i += n - 1;
        }
    };
    for (const WordReading& reading : vecIn) {
        const std::size_t at = strText.find(reading.strWord, nFrom);
        if (at == std::u16string::npos)
            continue;
        plain(std::u16string_view(strText).substr(nFrom, at - nFrom));
        m_runs.push_back(
            {QString::fromStdU16String(reading.strWord), QString::fromStdU16String(reading.strReading)});
        nFrom = at + reading.strWord.size();
    }
    plain(std::u16string_view(strText).substr(nFrom));
    setAccessibleName(QString::fromStdU16String(WithReadings(strText, vecReadings)));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QFont CRubyText::RubyFont() const
{
    QFont ruby = font();
    // 55% of the base size but at least 6: 20 points give 11, while 10 points would give 5.5 and
    // are raised to 6.
    ruby.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.55));
    // A font set in pixels reports its point size as -1, so the ruby size has to be worked out
    // again in pixels.
    if (font().pixelSize() > 0)
        ruby.setPixelSize(std::max(6, font().pixelSize() * 55 / 100));
    return ruby;
}

int CRubyText::RubyHeight() const
{
    return QFontMetrics(RubyFont()).height();
}

int CRubyText::LineHeight() const
{
    return RubyHeight() + fontMetrics().height();
}

// Returns the number of lines used, 0 without runs. The callback gets each run with its left edge,
// its width and its line, counted from 0.
template <typename Fn>
int CRubyText::Flow(int nWidth, Fn&& place) const
{
    const QFontMetricsF fm(font());
    const QFontMetricsF fmRuby(RubyFont());
    qreal x = 0;
    int nLine = 0;
    for (const Run& run : m_runs) {
        // The wider of word and reading counts, so long readings don't run into their neighbours.
        const qreal dWidth =
            std::max(fm.horizontalAdvance(run.strText),
                     run.strReading.isEmpty() ? 0.0 : fmRuby.horizontalAdvance(run.strReading));
        // At width 100, runs of 60 and 50 go on two lines. A run wider than the whole line stays
        // at x = 0, with no empty line before it.
        if (x > 0 && x + dWidth > nWidth) {
            x = 0;
            ++nLine;
        }
        place(run, x, dWidth, nLine);
        x += dWidth;
    }
    return m_runs.empty() ? 0 : nLine + 1;
}

// nWidth is the bare text width: the boxes start at 0, without the 2 pixel margin that paintEvent
// adds.
std::vector<CRubyText::Placed> CRubyText::Layout(int nWidth) const
{
    std::vector<Placed> placed;
    const qreal dRuby = RubyHeight();
    const qreal dLine = LineHeight();
    const QFontMetricsF fm(font());
    Flow(nWidth, [&](const Run& run, qreal x, qreal dWidth, int nLine) {
        if (run.strReading.isEmpty())
            return;
        const qreal y = nLine * dLine;
        placed.push_back(
            {run.strReading, QRectF(x, y, dWidth, dRuby), QRectF(x, y + dRuby, dWidth, fm.height())});
    });
    return placed;
}

int CRubyText::heightForWidth(int nWidth) const
{
    // The 4 pixels here and below are the margins of 2 on each side, as in paintEvent.
    const int nLines = Flow(std::max(1, nWidth - 4), [](const Run&, qreal, qreal, int) {});
    return std::max(1, nLines) * LineHeight() + 4;
}

QSize CRubyText::sizeHint() const
{
    const int nWidth = fontMetrics().averageCharWidth() * 60;
    return {nWidth, heightForWidth(nWidth)};
}

QSize CRubyText::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 10, LineHeight() + 4};
}

void CRubyText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont base = font();
    const QFont ruby = RubyFont();
    const qreal dRuby = RubyHeight();
    const qreal dLine = LineHeight();
    const QFontMetricsF fm(base);
    const QFontMetricsF fmRuby(ruby);
    painter.setPen(palette().color(QPalette::WindowText));
    Flow(width() - 4, [&](const Run& run, qreal x, qreal dWidth, int nLine) {
        const qreal y = 2 + nLine * dLine;
        painter.setFont(base);
        const qreal dText = fm.horizontalAdvance(run.strText);
        // Word and reading are each centred in the run: a word 40 wide under a reading 60 wide
        // starts 10 further in.
        painter.drawText(QPointF(2 + x + (dWidth - dText) / 2, y + dRuby + fm.ascent()), run.strText);
        if (!run.strReading.isEmpty()) {
            painter.setFont(ruby);
            const qreal dReading = fmRuby.horizontalAdvance(run.strReading);
            painter.drawText(QPointF(2 + x + (dWidth - dReading) / 2, y + fmRuby.ascent()), run.strReading);
        }
    });
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CRubyText::changeEvent(QEvent* event)
{
    // A new font changes the line height and the wrapping, so the parent layout must ask for the
    // sizes again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
