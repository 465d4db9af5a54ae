/*
 * Tests the chart's colours first as values and then as pixels. The static colour functions are
 * asked for each palette, and their contrast with the ground is measured without drawing anything.
 * One chart is then rendered in the dark palette and its image sampled, which shows that painting
 * really uses those colours.
 */
#include "progress/CProgressChart.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

// A dark scheme as qt6ct or a desktop's dark theme hands it to Fusion.
QPalette DarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(53, 53, 53));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(35, 35, 35));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Button, QColor(53, 53, 53));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return palette;
}

// In a light and a dark palette every series reads at 3:1 against the chart's
// ground and the text at 4.5:1, and a dark palette draws no white box.
TEST(ChartPaletteTest, ChartsFollowTheLightAndTheDarkPalette)
{
    const QPalette light = QApplication::style()->standardPalette();
    for (const QPalette& palette : {light, DarkPalette()}) {
        const QColor ground = CProgressChart::GroundColour(palette);
        // Names the ground in a failure's output, which tells which of the two palettes was at
        // fault.
        SCOPED_TRACE(ground.name().toStdString());
        for (const QColor& series :
             {CProgressChart::RightColour(palette), CProgressChart::WrongColour(palette),
              CProgressChart::NewColour(palette), CProgressChart::YoungColour(palette),
              CProgressChart::MatureColour(palette), CProgressChart::TargetColour(palette)})
            EXPECT_GE(CProgressChart::Contrast(series, ground), 3.0) << series.name().toStdString();
        EXPECT_GE(CProgressChart::Contrast(CProgressChart::TextColour(palette), ground), 4.5);
        EXPECT_NE(CProgressChart::YoungColour(palette), CProgressChart::MatureColour(palette));
        EXPECT_NE(CProgressChart::RightColour(palette), CProgressChart::WrongColour(palette));
    }

    CProgressChart chart(CProgressChart::Kind::AnswersPerDay);
    chart.setPalette(DarkPalette());
    chart.resize(400, 240);
    // grab() renders the widget without showing it. The image may be larger than 400 by 240 on a
    // scaled screen, so the loops take their bounds from the image.
    const QImage image = chart.grab().toImage();
    int nWhite = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            nWhite += image.pixelColor(x, y).lightness() > 240 ? 1 : 0;
    }
    // At 400 by 240 the grid has 100 * 60 = 6000 samples, so fewer than 300 may be nearly white.
    // The palette's text has lightness 230 and does not count.
    EXPECT_LT(nWhite, (image.width() / 4) * (image.height() / 4) / 20);
    // Near the lower left corner the pixel must be exactly the palette's Base, 35, and not its
    // Window, 53.
    EXPECT_EQ(image.pixelColor(2, image.height() - 3), QColor(35, 35, 35));
}

} // namespace
