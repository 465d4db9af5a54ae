/*
 * Paints one of several small charts of the learner's progress. A table row per kind supplies the
 * texts, colours, item count, axis top and drawing method, so the shared code seldom needs to know
 * which chart it is drawing. On each paint, Layout works out the plot rectangle and value scale as
 * a Frame, which is passed to the value axis, then to the kind's own drawing, then to the item
 * axis. The figures are held by pointer, and SetFigures must be called to refresh the tooltip and
 * the description for screen readers.
 */
#include "CProgressChart.h"

#include "ui/PlainToolTip.h"
#include "review/ProgressFigures.h"

#include <QDate>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// A ground darker than middle grey takes the lighter set of series colours.
bool IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Base).lightness() < 128;
}

// Relative luminance in the WCAG sense: the sRGB channels are made linear, then weighted by how
// bright each looks. Black gives 0 and white 1.
double Luminance(const QColor& colour)
{
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

// An axis from 0 to `top` in `step`s of 1, 2 or 5 times a power of ten, at
// most nTicks of them; 0 to 1 when there is nothing to show.
struct Scale
{
    // The defaults are the axis from 0 to 1 that NiceScale returns when the largest value is 0.
    double dStep = 1;
    double dTop = 1;
};

// For dMax 37 and 5 ticks the raw step is 7.4 and the power of ten is 1; 1, 2 and 5 are too small,
// so the step becomes 10 and the top 40.
Scale NiceScale(double dMax, int nTicks)
{
    if (dMax <= 0)
        return {};
    const double dRaw = dMax / std::max(1, nTicks);
    const double dPower = std::pow(10.0, std::floor(std::log10(dRaw)));
    double dStep = dPower;
    for (double d : {1.0, 2.0, 5.0, 10.0}) {
        dStep = d * dPower;
        if (dStep >= dRaw)
            break;
    }
    // For dMax 3 and 10 ticks the step found is 0.5, which would put ticks between whole counts;
    // it is raised to 1.
    dStep = std::max(1.0, dStep); // counts: whole ticks
    return {dStep, std::ceil(dMax / dStep) * dStep};
}

QDate ToQDate(const std::chrono::year_month_day& date)
{
    return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())));
}

QString ShortDate(const std::chrono::year_month_day& date)
{
    return ToQDate(date).toString(QStringLiteral("MMM d"));
}

} // namespace

// Also colours the line of the Kept chart and the bars of the Due ahead chart.
QColor CProgressChart::RightColour(const QPalette& palette)
{
    return IsDark(palette) ? QColor(86, 180, 233) : QColor(0, 114, 178);
}

QColor CProgressChart::WrongColour(const QPalette& palette)
{
    return IsDark(palette) ? QColor(230, 159, 0) : QColor(213, 94, 0);
}

QColor CProgressChart::NewColour(const QPalette& palette)
{
    return IsDark(palette) ? QColor(150, 150, 150) : QColor(128, 128, 128);
}

QColor CProgressChart::YoungColour(const QPalette& palette)
{
    return IsDark(palette) ? QColor(0, 190, 150) : QColor(0, 158, 115);
}

QColor CProgressChart::GroundColour(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

QColor CProgressChart::TextColour(const QPalette& palette)
{
    return palette.color(QPalette::Text);
}

QColor CProgressChart::GridColour(const QPalette& palette)
{
    // A faint line: an eighth of the way from the ground to the text.
    const QColor ground = GroundColour(palette);
    const QColor text = TextColour(palette);
    // Integer division drops the fraction: from a ground of 255 to a text of 0 the difference of
    // -255 gives -31, so the line is 224.
    const auto mix = [](int a, int b) { return a + (b - a) / 8; };
    return QColor(mix(ground.red(), text.red()), mix(ground.green(), text.green()),
                  mix(ground.blue(), text.blue()));
}

// Contrast ratio, from 1 for equal colours to 21 for black on white; the order of the arguments
// doesn't matter.
double CProgressChart::Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Everything that differs between the kinds of chart, one row per kind.
struct CProgressChart::KindInfo
{
    // The texts here and in the legend are read as Latin-1, so other characters can't be used in
    // them.
    const char* pszTitle;
    const char* pszXAxis;
    const char* pszYAxis;
    // The legend's texts and colours; none for a chart of one series.
    std::vector<const char*> legend;
    // One for each legend text and in the same order, since the legend is drawn by a shared index.
    // They are functions so that the palette in force at the time of painting decides the colour.
    std::vector<QColor (*)(const QPalette&)> legendColours;
    // Every label step tried, smallest first, for the item axis.
    std::vector<int> vecLabelSteps;
    // The items are rows (levels) with the values across, not columns.
    bool bRows;
    // The values are shares in percent, drawn as a line against the
    // learner's target, which the legend names.
    bool bShare;
    // The items run from today forward, labelled from the first; otherwise
    // back from today, labelled from the last.
    bool bAhead;
    // The functions from here on take the figures by reference, so callers must first make sure
    // that the pointer isn't null.
    std::string (*fnSummary)(const ProgressFigures& figures, int nSpanDays);
    int (*fnItemCount)(const ProgressFigures& figures, int nSpanDays);
    // The largest value shown, before the axis is rounded up.
    double (*fnAxisTop)(const ProgressFigures& figures, int nSpanDays);
    // nItem must be below what fnItemCount gives for the same span, as it indexes the same list.
    QString (*fnItemLabel)(const ProgressFigures& figures, int nSpanDays, int nItem);
    // Called between the two axes, with the frame from Layout.
    void (CProgressChart::*draw)(QPainter& painter, const Frame& frame) const;
};

// The kind's numeric value is the index into the table, so the rows must stand in the order of the
// Kind values; a new kind needs its row at the matching place.
const CProgressChart::KindInfo& CProgressChart::Info(Kind kind)
{
    static const KindInfo kKinds[] = {
        {"Answers per day",
         "day",
         "answers",
         {"Right", "Wrong"},
         {&RightColour, &WrongColour},
         {1, 2, 3, 5, 7, 14, 28, 61, 91, 182},
         false,
         false,
         false,
         [](const ProgressFigures& figures, int nSpanDays) { return figures.AnswersSummary(nSpanDays); },
         [](const ProgressFigures& figures, int nSpanDays) {
             // Counts the same list that DrawAnswers walks, so slot i belongs to day i.
             return static_cast<int>(figures.AnswersPerDay(nSpanDays).size());
         },
         [](const ProgressFigures& figures, int nSpanDays) {
             // Right and wrong answers are stacked in one bar, so the axis must hold their sum.
             double dMax = 0;
             for (const DayAnswers& day : figures.AnswersPerDay(nSpanDays))
                 dMax = std::max(dMax, double(day.nRight + day.nWrong));
             return dMax;
         },
         [](const ProgressFigures& figures, int nSpanDays, int nItem) {
             return ShortDate(figures.Date(figures.AnswersPerDay(nSpanDays)[nItem].nDay));
         },
         &CProgressChart::DrawAnswers},
        {"Kept",
         "week, from Monday",
         "% right",
         {"Kept", "Target %1%"},
         {&RightColour, &TargetColour},
         {1, 2, 4, 8, 13, 26},
         false,
         true,
         false,
         [](const ProgressFigures& figures, int nSpanDays) { return figures.KeptSummary(nSpanDays); },
         [](const ProgressFigures& figures, int nSpanDays) {
             return static_cast<int>(figures.KeptPerWeek(nSpanDays).size());
         },
         [](const ProgressFigures&, int) { return 100.0; },
         [](const ProgressFigures& figures, int nSpanDays, int nItem) {
             return ShortDate(figures.Date(figures.KeptPerWeek(nSpanDays)[nItem].nMonday));
         },
         &CProgressChart::DrawKept},
        {"Due ahead",
         "day",
         "reviews",
         {},
         {},
         {1, 2, 3, 5, 7, 10, 15, 29},
         false,
         false,
         true,
         [](const ProgressFigures& figures, int) { return figures.DueSummary(); },
         [](const ProgressFigures&, int) { return ProgressFigures::kDueDays; },
         [](const ProgressFigures& figures, int) {
             double dMax = 0;
             for (int n : figures.DueAhead())
                 dMax = std::max(dMax, double(n));
             return dMax;
         },
         [](const ProgressFigures& figures, int, int nItem) {
             // An item's number is its distance from today in days, so item 1 is tomorrow.
             return nItem == 0 ? QStringLiteral("today") : ShortDate(figures.Date(figures.Today() + nItem));
         },
         &CProgressChart::DrawDue},
        {"Patterns by state",
         "patterns",
         "level",
         {"New", "Young", "Mature"},
         {&NewColour, &YoungColour, &MatureColour},
         {1},
         true,
         false,
         false,
         [](const ProgressFigures& figures, int) { return figures.LevelsSummary(); },
         [](const ProgressFigures& figures, int) { return static_cast<int>(figures.Levels().size()); },
         [](const ProgressFigures& figures, int) {
             // A level's three states lie end to end in one bar, so their sum decides the axis.
             double dMax = 0;
             for (const LevelStates& level : figures.Levels())
                 dMax = std::max(dMax, double(level.nNew + level.nYoung + level.nMature));
             return dMax;
         },
         [](const ProgressFigures& figures, int, int nItem) {
             return QStringLiteral("Level %1").arg(figures.Levels()[nItem].nLevel);
         },
         &CProgressChart::DrawLevels},
    };
    return kKinds[static_cast<int>(kind)];
}

CProgressChart::CProgressChart(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setAutoFillBackground(false);
    // Qt doesn't clear the widget before painting with this attribute, so paintEvent has to cover
    // the whole rectangle, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A keyboard stop, so that a screen reader reads the chart's figures.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(Title());
    setAccessibleDescription(Summary());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString CProgressChart::Title() const
{
    return QString::fromLatin1(Info(m_kind).pszTitle);
}

// The pointer is kept, not the figures: they must live as long as the chart uses them. After they
// change, this must be called again, because the description and tooltip are only renewed here
// while painting reads the figures afresh.
void CProgressChart::SetFigures(const ProgressFigures* pFigures, int nSpanDays)
{
    m_pFigures = pFigures;
    m_nSpanDays = nSpanDays;
    const QString strSummary = Summary();
    setAccessibleDescription(strSummary);
    setToolTip(PlainToolTip(strSummary));
    update();
}

QString CProgressChart::Summary() const
{
    // The same sentence serves the tooltip, the description and the empty chart.
    if (!m_pFigures || !m_pFigures->HasAnswers())
        return QString::fromUtf8(ProgressFigures::kNoAnswers.data(),
                                 static_cast<qsizetype>(ProgressFigures::kNoAnswers.size()));
    return QString::fromStdString(Info(m_kind).fnSummary(*m_pFigures, m_nSpanDays));
}

int CProgressChart::ItemCount() const
{
    // With 0 items, Layout asks for no labels and Slot returns an empty rectangle for any index.
    if (!m_pFigures || !m_pFigures->HasAnswers())
        return 0;
    return Info(m_kind).fnItemCount(*m_pFigures, m_nSpanDays);
}

// Divides the plot evenly: with 30 items on a plot 300 wide, each slot is 10 wide and item 3
// starts 30 from the left edge.
QRectF CProgressChart::Frame::Slot(int nItem) const
{
    // This also protects the divisions below: with no items, every index is turned away here.
    if (nItem < 0 || nItem >= nItems)
        return {};
    if (bRows) {
        const qreal dRow = plot.height() / nItems;
        return QRectF(plot.left(), plot.top() + nItem * dRow, plot.width(), dRow);
    }
    const qreal dSlot = plot.width() / nItems;
    return QRectF(plot.left() + nItem * dSlot, plot.top(), dSlot, plot.height());
}

// The layout is worked out anew, so the answer fits the widget's present size, font and figures.
QRectF CProgressChart::ItemSlot(int nItem) const
{
    return Layout().Slot(nItem);
}

QSize CProgressChart::sizeHint() const
{
    // Sizes are counted in text lines so that they grow with the font: a line of 16 pixels gives
    // 416 by 208.
    const int h = fontMetrics().height();
    return QSize(h * 26, h * 13);
}

QSize CProgressChart::minimumSizeHint() const
{
    const int h = fontMetrics().height();
    return QSize(h * 15, h * 9);
}

// Needs figures; Layout checks the pointer before calling this.
double CProgressChart::AxisTop() const
{
    return Info(m_kind).fnAxisTop(*m_pFigures, m_nSpanDays);
}

QStringList CProgressChart::LegendTexts() const
{
    QStringList texts;
    for (const char* pszText : Info(m_kind).legend)
        texts << QString::fromLatin1(pszText);
    // The target is the learner's retention setting.
    if (Info(m_kind).bShare)
        texts.last() = texts.last().arg(m_pFigures ? qRound(m_pFigures->TargetRetention() * 100) : 90);
    return texts;
}

QList<QColor> CProgressChart::LegendColours() const
{
    QList<QColor> colours;
    for (QColor (*fnColour)(const QPalette&) : Info(m_kind).legendColours)
        colours << fnColour(palette());
    return colours;
}

QString CProgressChart::XAxisTitle() const
{
    return QString::fromLatin1(Info(m_kind).pszXAxis);
}

QString CProgressChart::YAxisTitle() const
{
    return QString::fromLatin1(Info(m_kind).pszYAxis);
}

// Needs figures and a valid item. Callers loop up to the frame's item count, which is 0 without
// figures.
QString CProgressChart::ItemLabel(int nItem) const
{
    return Info(m_kind).fnItemLabel(*m_pFigures, m_nSpanDays, nItem);
}

// Works from the outside in: the title, legend, axis texts and margins are taken off the widget's
// size, and what remains is the plot. The distances must match those the drawing methods use, or
// texts would overlap or be cut off.
CProgressChart::Frame CProgressChart::Layout() const
{
    const QFontMetricsF fm(font());
    const qreal h = fm.height();
    const qreal dMargin = std::ceil(h / 2);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetricsF fmBold(bold);

    // Title, then the legend on the same line when both fit, then the value
    // axis' title over the plot.
    qreal dTop = dMargin + fmBold.height();
    const qreal dLegend = LegendWidth();
    // DrawTitleAndLegend makes the same test; if the two differed, the legend could land on the
    // plot or leave an empty line.
    if (dLegend > 0 && fmBold.horizontalAdvance(Title()) + h + dLegend > width() - 2 * dMargin)
        dTop += h;
    dTop += h * 0.6;
    Frame frame;
    frame.nItems = ItemCount();
    frame.bRows = Info(m_kind).bRows;
    const double dMax = m_pFigures ? AxisTop() : 0;
    // Room under the plot for tick labels, which start 0.3 of a line below it, and for the axis
    // title a line further down, so 2.3 lines and the margin in all.
    const qreal dBottom = height() - dMargin - 2 * h - h * 0.3;
    const QString strDateSample = QStringLiteral("May 30");
    if (frame.bRows) {
        qreal dLabels = 0;
        // The level labels stand to the left of the plot, so the widest one sets where it begins.
        for (int i = 0; i < frame.nItems; ++i)
            dLabels = std::max(dLabels, fm.horizontalAdvance(ItemLabel(i)));
        const qreal dLeft = dMargin + dLabels + h / 2;
        // The last tick label is centred on the plot's right edge, so half a label must fit beyond
        // it.
        const qreal dRight = width() - dMargin - fm.horizontalAdvance(QStringLiteral("0000")) / 2;
        // Each tick gets room for four digits and two line heights: with 36 and 32 pixels, a plot
        // 500 wide allows 7.
        const int nTicks =
            std::max(1, int((dRight - dLeft) / (fm.horizontalAdvance(QStringLiteral("0000")) + 2 * h)));
        const Scale scale = NiceScale(dMax, nTicks);
        frame.dTop = scale.dTop;
        frame.dStep = scale.dStep;
        frame.plot = QRectF(QPointF(dLeft, dTop), QPointF(dRight, dBottom));
        return frame;
    }
    dTop += h; // the value axis' title
    // One tick for every 1.8 lines of height: at 16 pixels a line, a plot 200 high allows 6.
    const int nTicks = std::max(1, int((dBottom - dTop) / (1.8 * h)));
    const bool bShare = Info(m_kind).bShare;
    // A share axis always ends at 100, and its step is at least 20: 12 ticks would allow steps of
    // 10, which are raised to 20, while 2 ticks give 50. Steps of 20, 50 and 100 all land exactly
    // on 100.
    const Scale scale =
        bShare ? Scale{std::max(20.0, NiceScale(100, nTicks).dStep), 100} : NiceScale(dMax, nTicks);
    frame.dTop = scale.dTop;
    frame.dStep = scale.dStep;
    const QString strWidest = bShare ? QStringLiteral("100%") : QString::number(scale.dTop, 'f', 0);
    // The axis title is centred over the plot's left edge, so half its width needs room there as
    // well as the widest value label.
    const qreal dLeft =
        dMargin + std::max(fm.horizontalAdvance(strWidest), fm.horizontalAdvance(YAxisTitle()) / 2) + h * 0.6;
    // Leaves half a date to the right of the plot, so a label centred near its end isn't cut off.
    const qreal dRight = width() - dMargin - fm.horizontalAdvance(strDateSample) / 2;
    frame.plot = QRectF(QPointF(dLeft, dTop), QPointF(dRight, dBottom));
    return frame;
}

void CProgressChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), GroundColour(palette()));
    painter.setPen(TextColour(palette()));
    DrawTitleAndLegend(painter);
    if (!m_pFigures || !m_pFigures->HasAnswers()) {
        DrawEmpty(painter);
    } else {
        // The order matters: the grid lines go under the bars, and the item axis comes last so
        // that its base line isn't covered by them.
        const Frame frame = Layout();
        DrawValueAxis(painter, frame);
        (this->*Info(m_kind).draw)(painter, frame);
        DrawItemAxis(painter, frame);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Drawn one pixel inside the edge.
        option.rect = rect().adjusted(1, 1, -1, -1);
        option.backgroundColor = GroundColour(palette());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CProgressChart::DrawTitleAndLegend(QPainter& painter) const
{
    const QFontMetricsF fm(font());
    const qreal h = fm.height();
    const qreal dMargin = std::ceil(h / 2);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetricsF fmBold(bold);
    painter.setFont(bold);
    painter.drawText(QPointF(dMargin, dMargin + fmBold.ascent()), Title());
    // Everything drawn later is measured with the regular font, so the bold one must not stay in
    // the painter.
    painter.setFont(font());
    if (!m_pFigures || !m_pFigures->HasAnswers())
        return;

    const QStringList texts = LegendTexts();
    const QList<QColor> colours = LegendColours();
    const qreal dWidth = LegendWidth();
    // An exact comparison is enough, because LegendWidth returns a plain 0 when there are no
    // texts.
    if (dWidth == 0)
        return;
    // Right-aligned beside the title, or on a line of its own below it.
    qreal x = width() - dMargin - dWidth;
    // Centres the legend's line on the bold title's line, whose height may differ.
    qreal y = dMargin + (fmBold.height() - h) / 2;
    if (fmBold.horizontalAdvance(Title()) + h + dWidth > width() - 2 * dMargin) {
        x = dMargin;
        y = dMargin + fmBold.height();
    }
    const qreal dSwatch = LegendSwatchWidth();
    for (int i = 0; i < texts.size(); ++i) {
        const qreal yMiddle = y + h / 2;
        // The samples look like what DrawKept draws: a thick solid line for the share and a thin
        // dashed one for the target.
        if (Info(m_kind).bShare) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(
                QPen(colours[i], i == 0 ? std::max(2.0, h / 8) : 1.5, i == 0 ? Qt::SolidLine : Qt::DashLine));
            painter.drawLine(QPointF(x, yMiddle), QPointF(x + dSwatch, yMiddle));
        } else {
            const QRectF swatch(x, std::round(yMiddle - dSwatch / 2), dSwatch, dSwatch);
            painter.fillRect(swatch, colours[i]);
            painter.setPen(QPen(TextColour(palette()), 1));
            painter.drawRect(swatch);
        }
        painter.setPen(TextColour(palette()));
        painter.drawText(QPointF(x + dSwatch + h * 0.3, y + fm.ascent()), texts[i]);
        // Moves on by sample, gap, text and one line height, the same sum that LegendWidth adds
        // up; change both together.
        x += dSwatch + h * 0.3 + fm.horizontalAdvance(texts[i]) + h;
    }
}

qreal CProgressChart::LegendSwatchWidth() const
{
    const qreal h = QFontMetricsF(font()).height();
    return Info(m_kind).bShare ? std::round(h * 1.4) : std::round(h * 0.6);
}

// With a line height of 10, boxes 6 wide and texts of 30 and 35, the entries take 49 and 54; less
// the last gap of 10 that makes 93.
qreal CProgressChart::LegendWidth() const
{
    const QFontMetricsF fm(font());
    const QStringList texts = LegendTexts();
    if (texts.isEmpty())
        return 0;
    qreal dWidth = -fm.height(); // no gap after the last
    for (const QString& text : texts)
        dWidth += LegendSwatchWidth() + fm.height() * 0.3 + fm.horizontalAdvance(text) + fm.height();
    return dWidth;
}

void CProgressChart::DrawEmpty(QPainter& painter) const
{
    const QFontMetricsF fm(font());
    const qreal h = fm.height();
    // The top is lowered by two lines to stay clear of the title.
    const QRectF area = QRectF(rect()).adjusted(h, 2 * h, -h, -h);
    painter.setPen(TextColour(palette()));
    // paintEvent comes here only without figures or answers, and then Summary gives the sentence
    // that says so.
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, Summary());
}

// Draws ticks, value labels, grid lines and the axis title. Values run to the right for a chart of
// rows and upwards for the others.
void CProgressChart::DrawValueAxis(QPainter& painter, const Frame& frame) const
{
    const QFontMetricsF fm(font());
    const qreal h = fm.height();
    const QRectF& plot = frame.plot;
    const bool bHorizontal = frame.bRows;
    const qreal dLength = bHorizontal ? plot.width() : plot.height();
    // The small allowance keeps the top tick if adding up the steps ends a hair above dTop. The
    // step must be above 0 for the loop to end; Layout supplies at least 1.
    for (double v = 0; v <= frame.dTop + 1e-9; v += frame.dStep) {
        // With a length of 200 and a top of 40, the value 10 lies 50 pixels along the axis.
        const qreal d = dLength * v / frame.dTop;
        const QString text =
            QString::number(v, 'f', 0) + (Info(m_kind).bShare ? QStringLiteral("%") : QString());
        if (bHorizontal) {
            // Whole pixels keep the thin lines sharp.
            const qreal x = std::round(plot.left() + d);
            // Zero gets no grid line, since DrawItemAxis draws the axis itself there.
            if (v > 0) {
                painter.setPen(QPen(GridColour(palette()), 1));
                painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            }
            painter.setPen(QPen(TextColour(palette()), 1));
            painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + h * 0.25));
            painter.drawText(
                QPointF(x - fm.horizontalAdvance(text) / 2, plot.bottom() + h * 0.3 + fm.ascent()), text);
        } else {
            // Screen coordinates grow downwards, so larger values are subtracted from the bottom.
            const qreal y = std::round(plot.bottom() - d);
            if (v > 0) {
                painter.setPen(QPen(GridColour(palette()), 1));
                painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            }
            painter.setPen(QPen(TextColour(palette()), 1));
            painter.drawLine(QPointF(plot.left() - h * 0.25, y), QPointF(plot.left(), y));
            // The label ends just left of the tick and is centred on it in height; drawText takes
            // the baseline, hence the ascent.
            painter.drawText(QPointF(plot.left() - h * 0.35 - fm.horizontalAdvance(text),
                                     y - fm.height() / 2 + fm.ascent()),
                             text);
        }
    }
    painter.setPen(QPen(TextColour(palette()), 1));
    if (bHorizontal) {
        const QString strTitle = XAxisTitle();
        painter.drawText(QPointF(plot.center().x() - fm.horizontalAdvance(strTitle) / 2,
                                 plot.bottom() + h * 0.3 + h + fm.ascent()),
                         strTitle);
    } else {
        const QString strTitle = YAxisTitle();
        const qreal dMargin = std::ceil(h / 2);
        // A long title centred over the axis could run off the left side, so it starts no further
        // left than the margin.
        painter.drawText(QPointF(std::max(dMargin, plot.left() - fm.horizontalAdvance(strTitle) / 2),
                                 plot.top() - h * 0.6 - fm.descent()),
                         strTitle);
    }
}

void CProgressChart::DrawItemAxis(QPainter& painter, const Frame& frame) const
{
    const QFontMetricsF fm(font());
    const qreal h = fm.height();
    const QRectF& plot = frame.plot;
    const int n = frame.nItems;
    painter.setPen(QPen(TextColour(palette()), 1));
    // DrawKept leaves antialiasing on, which would blur these straight lines.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
    if (frame.bRows) {
        for (int i = 0; i < n; ++i) {
            const QRectF slot = frame.Slot(i);
            const QString text = ItemLabel(i);
            painter.drawText(QPointF(plot.left() - h / 2 - fm.horizontalAdvance(text),
                                     slot.center().y() - fm.height() / 2 + fm.ascent()),
                             text);
        }
        // The title under a chart of rows belongs to the values and has already been drawn by
        // DrawValueAxis.
        return;
    }

    // As many labels as fit, counted from today (from the first day ahead
    // for the days to come).
    const qreal dSlot = plot.width() / n;
    // A sample date stands for every label's width, with one line height as the gap between
    // labels.
    const qreal dLabel = fm.horizontalAdvance(QStringLiteral("May 30")) + h;
    const std::vector<int>& vecSteps = Info(m_kind).vecLabelSteps;
    // If no step leaves enough room, the largest one is used.
    int nStep = vecSteps.back();
    for (int step : vecSteps) {
        // With slots of 20 and labels needing 55, steps 1 and 2 give 20 and 40, and step 3 gives
        // 60, so every third item is labelled.
        if (step * dSlot >= dLabel) {
            nStep = step;
            break;
        }
    }
    for (int k = 0; k < n; k += nStep) {
        // With 30 items and a step of 7, counting back labels items 29, 22, 15, 8 and 1, so the
        // latest always has its label; counting ahead labels 0, 7, 14, 21 and 28.
        const int i = Info(m_kind).bAhead ? k : n - 1 - k;
        const qreal x = frame.Slot(i).center().x();
        const QString text = ItemLabel(i);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + h * 0.25));
        painter.drawText(QPointF(x - fm.horizontalAdvance(text) / 2, plot.bottom() + h * 0.3 + fm.ascent()),
                         text);
    }
    const QString strTitle = XAxisTitle();
    painter.drawText(QPointF(plot.center().x() - fm.horizontalAdvance(strTitle) / 2,
                             plot.bottom() + h * 1.3 + fm.ascent()),
                     strTitle);
}

namespace {

// A bar within its slot: a gap on each side where the slots are wide enough.
QRectF BarIn(const QRectF& slot, qreal dFrom, qreal dTo)
{
    // A slot 20 wide leaves 3 on each side and a bar of 14; slots under 4 wide are filled
    // completely, as a gap would leave next to nothing of the bar.
    const qreal dGap = slot.width() >= 4 ? slot.width() * 0.15 : 0;
    // dFrom is the lower edge and dTo the upper one, so dTo is the smaller coordinate.
    return QRectF(QPointF(slot.left() + dGap, dTo), QPointF(slot.right() - dGap, dFrom));
}

} // namespace

void CProgressChart::DrawAnswers(QPainter& painter, const Frame& frame) const
{
    // The span must be the one the frame was laid out with, so that days and slots agree.
    const std::vector<DayAnswers> vecDays = m_pFigures->AnswersPerDay(m_nSpanDays);
    const QRectF& plot = frame.plot;
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < static_cast<int>(vecDays.size()); ++i) {
        const QRectF slot = frame.Slot(i);
        // With a plot 200 high and a top of 40, 30 right answers reach 150 up, and 10 wrong ones
        // fill the part from there to 200.
        const qreal yRight = plot.bottom() - plot.height() * vecDays[i].nRight / frame.dTop;
        const qreal yAll =
            plot.bottom() - plot.height() * (vecDays[i].nRight + vecDays[i].nWrong) / frame.dTop;
        if (vecDays[i].nRight > 0)
            painter.fillRect(BarIn(slot, plot.bottom(), yRight), RightColour(palette()));
        if (vecDays[i].nWrong > 0)
            painter.fillRect(BarIn(slot, yRight, yAll), WrongColour(palette()));
    }
}

void CProgressChart::DrawKept(QPainter& painter, const Frame& frame) const
{
    const QFontMetricsF fm(font());
    const qreal h = fm.height();
    const std::vector<WeekKept> vecWeeks = m_pFigures->KeptPerWeek(m_nSpanDays);
    const QRectF& plot = frame.plot;
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The retention is a fraction and the axis ends at 100%, so it multiplies the height directly:
    // 0.9 of 200 is 180 above the bottom.
    const qreal yTarget = plot.bottom() - plot.height() * m_pFigures->TargetRetention();
    painter.setPen(QPen(TargetColour(palette()), 1.5, Qt::DashLine));
    painter.drawLine(QPointF(plot.left(), yTarget), QPointF(plot.right(), yTarget));

    // Weeks without answers have no share: the line breaks there.
    const QPen line(RightColour(palette()), std::max(2.0, h / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const qreal dDot = std::max(2.5, h / 5);
    QPointF previous;
    bool bPrevious = false;
    for (int i = 0; i < static_cast<int>(vecWeeks.size()); ++i) {
        // The skip also keeps the share below from dividing by zero. A week between two empty ones
        // shows as a dot without a line.
        if (vecWeeks[i].nAnswers == 0) {
            bPrevious = false;
            continue;
        }
        const QPointF point(frame.Slot(i).center().x(),
                            plot.bottom() - plot.height() * vecWeeks[i].nRight / vecWeeks[i].nAnswers);
        // Set again for each week, because the dot below is drawn without a pen.
        painter.setPen(line);
        if (bPrevious)
            painter.drawLine(previous, point);
        painter.setPen(Qt::NoPen);
        painter.setBrush(RightColour(palette()));
        painter.drawEllipse(point, dDot, dDot);
        previous = point;
        bPrevious = true;
    }
    // Takes the dots' fill out of the painter, so that no shape drawn later is filled with it.
    painter.setBrush(Qt::NoBrush);
}

void CProgressChart::DrawDue(QPainter& painter, const Frame& frame) const
{
    const std::vector<int>& vecDue = m_pFigures->DueAhead();
    const QRectF& plot = frame.plot;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Slot i is the day i days from today, the same numbering that the labels use.
    for (int i = 0; i < static_cast<int>(vecDue.size()); ++i) {
        if (vecDue[i] > 0)
            painter.fillRect(
                BarIn(frame.Slot(i), plot.bottom(), plot.bottom() - plot.height() * vecDue[i] / frame.dTop),
                RightColour(palette()));
    }
}

void CProgressChart::DrawLevels(QPainter& painter, const Frame& frame) const
{
    const QFontMetricsF fm(font());
    const qreal h = fm.height();
    const QRectF& plot = frame.plot;
    const std::vector<LevelStates>& vecLevels = m_pFigures->Levels();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < static_cast<int>(vecLevels.size()); ++i) {
        const QRectF slot = frame.Slot(i);
        // The bar takes 60% of its row but at most two lines: at 16 pixels a line, a row of 40
        // gives 24 and a row of 100 gives 32.
        const qreal dBar = std::min(slot.height() * 0.6, h * 2);
        const qreal yTop = slot.center().y() - dBar / 2;
        // Counts and colours share one index, in the same order as the legend.
        const int counts[] = {vecLevels[i].nNew, vecLevels[i].nYoung, vecLevels[i].nMature};
        const QColor colours[] = {NewColour(palette()), YoungColour(palette()), MatureColour(palette())};
        qreal x = plot.left();
        for (int s = 0; s < 3; ++s) {
            // With a plot 400 wide and a top of 40, a count of 12 is 120 wide. The axis top is at
            // least the largest sum of a level, so a row's segments stay within the plot.
            const qreal dWidth = plot.width() * counts[s] / frame.dTop;
            if (counts[s] == 0)
                continue;
            const QRectF segment(x, yTop, dWidth, dBar);
            painter.fillRect(segment, colours[s]);
            // The count on its segment where it fits.
            const QString text = QString::number(counts[s]);
            // The number needs a quarter of a line free on each side; on a narrower segment it is
            // left out.
            if (fm.horizontalAdvance(text) + h / 2 <= dWidth && fm.height() <= dBar) {
                // Black or white, whichever reads better on the segment.
                painter.setPen(Contrast(colours[s], Qt::black) >= Contrast(colours[s], Qt::white)
                                   ? Qt::black
                                   : Qt::white);
                painter.drawText(segment, Qt::AlignCenter, text);
            }
            // The next state starts where this one ends.
            x += dWidth;
        }
    }
}
