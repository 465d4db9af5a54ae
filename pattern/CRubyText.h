#pragma once

#include "grammar/Readings.h"

#include <QWidget>

#include <string>
#include <vector>

// A text with readings drawn above their words in a smaller font, wrapped to
// the widget's width (a line may break between any two characters, as
// Japanese does, but never inside a word that has a reading). Qt's rich text
// has no ruby, so it is laid out here. For screen readers its name is the
// text with each reading after its word, "word（reading）"; it takes the
// keyboard focus so that it is read in turn.
class CRubyText : public QWidget
{
    Q_OBJECT
public:
    CRubyText(std::u16string strText, std::vector<WordReading> vecReadings, QWidget* parent = nullptr);

    // Where each reading is drawn, for tests: the reading's box above its word.
    struct Placed
    {
        QString strReading;
        QRectF readingBox;
        QRectF wordBox;
    };
    std::vector<Placed> Layout(int nWidth) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int nWidth) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // One unit of the layout: a single character, or a word with its reading.
    struct Run
    {
        QString strText;
        QString strReading;
    };
    QFont RubyFont() const;
    int LineHeight() const;
    int RubyHeight() const;
    // Lays the runs out at nWidth; calls place(run, x, line) for each.
    template <typename Fn>
    int Flow(int nWidth, Fn&& place) const;

    std::vector<Run> m_runs;
};
