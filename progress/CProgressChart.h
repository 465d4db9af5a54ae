#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QWidget>

class ProgressFigures;
class QPainter;

// One chart of the progress window, drawn in the program's plain style on
// the palette's ground (a list's: light or dark, as the desktop has it), with
// its text colour for axes and text, a title, labelled axes and a legend
// where two series share the chart. Everything is measured from the
// widget's font, so the chart reads the same at any scaling. Its accessible
// name is the title and its description the chart's figures in a sentence.
class CProgressChart : public QWidget
{
    Q_OBJECT
public:
    // In the order of the table of kinds (CProgressChart.cpp).
    enum class Kind
    {
        AnswersPerDay, // stacked bars, right and wrong, one per day
        Kept, // share right per week as a line, the target as a reference
        DueAhead, // bars, one per day of the next 30
        PatternsByState, // stacked horizontal bars per level: new, young, mature
    };

    // The series' colours on a palette's ground: two that tell apart in every
    // kind of colour vision, each at a contrast of at least 3:1 against the
    // ground, lighter ones on a dark ground. The default is the
    // application's palette.
    static QColor RightColour(const QPalette& palette = QPalette());
    static QColor WrongColour(const QPalette& palette = QPalette());
    static QColor NewColour(const QPalette& palette = QPalette());
    static QColor YoungColour(const QPalette& palette = QPalette());
    static QColor MatureColour(const QPalette& palette = QPalette()) { return RightColour(palette); }
    static QColor TargetColour(const QPalette& palette = QPalette()) { return TextColour(palette); }
    // The ground, the text and axes, and the grid lines.
    static QColor GroundColour(const QPalette& palette = QPalette());
    static QColor TextColour(const QPalette& palette = QPalette());
    static QColor GridColour(const QPalette& palette = QPalette());
    // The contrast ratio of two colours, 1 to 21, as the web's accessibility
    // guidelines measure it.
    static double Contrast(const QColor& a, const QColor& b);

    explicit CProgressChart(Kind kind, QWidget* parent = nullptr);

    Kind GetKind() const { return m_kind; }
    QString Title() const;

    // The figures to draw, which the window keeps until the next call; null
    // draws no chart. nSpanDays is the span of the first two charts.
    void SetFigures(const ProgressFigures* pFigures, int nSpanDays);

    // What the chart says in words: the empty state's sentence, or its figures'.
    QString Summary() const;

    // Where the chart draws item i (a day, a week, a level): its whole slot
    // across the plot, in widget coordinates; empty when there is none.
    // Tests sample the drawing there.
    QRectF ItemSlot(int nItem) const;
    int ItemCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The chart's layout, worked out once per paint.
    struct Frame
    {
        QRectF plot; // the area inside the axes
        double dTop = 1; // the value at the plot's top (right end for horizontal bars)
        double dStep = 1; // between ticks
        int nItems = 0; // days, weeks or levels
        bool bRows = false; // items are rows (levels), not columns

        // Item nItem's share of the plot; empty outside the items.
        QRectF Slot(int nItem) const;
    };

    struct KindInfo;
    static const KindInfo& Info(Kind kind);

    Frame Layout() const;
    double AxisTop() const;
    QStringList LegendTexts() const;
    qreal LegendSwatchWidth() const;
    qreal LegendWidth() const; // the whole legend on one line
    QList<QColor> LegendColours() const;
    QString XAxisTitle() const;
    QString YAxisTitle() const;
    QString ItemLabel(int nItem) const;

    void DrawTitleAndLegend(QPainter& painter) const;
    void DrawValueAxis(QPainter& painter, const Frame& frame) const;
    void DrawItemAxis(QPainter& painter, const Frame& frame) const;
    void DrawAnswers(QPainter& painter, const Frame& frame) const;
    void DrawKept(QPainter& painter, const Frame& frame) const;
    void DrawDue(QPainter& painter, const Frame& frame) const;
    void DrawLevels(QPainter& painter, const Frame& frame) const;
    void DrawEmpty(QPainter& painter) const;

    Kind m_kind;
    const ProgressFigures* m_pFigures = nullptr;
    int m_nSpanDays = 30;
};
