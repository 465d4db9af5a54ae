/*
 * Checks that a CCursorBlinkLimit built with 50 stops the cursor blinking while no input comes,
 * and that a mouse move brings it back. The flash time in the style hints belongs to the whole
 * application, so the test reads it first and compares with that value later.
 */
#include "app/CCursorBlinkLimit.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

void WaitUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // Handling events lets timers fire. After 5 seconds the loop gives up silently, so the caller
    // must check the result itself.
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(CursorBlinkTest, BlinkingStopsWithoutInputAndComesBackWithIt)
{
    const int nFlashTime = QGuiApplication::styleHints()->cursorFlashTime();
    ASSERT_GT(nFlashTime, 0);
    {
        CCursorBlinkLimit limit(nullptr, 50);
        EXPECT_TRUE(limit.IsBlinking());
        WaitUntil([&] { return !limit.IsBlinking(); });
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);

        QWindow window;
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), nFlashTime);
        WaitUntil([&] { return !limit.IsBlinking(); });
        EXPECT_FALSE(limit.IsBlinking());
    }
    // Gone, it leaves the desktop's flash time as it found it.
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), nFlashTime);
}

} // namespace
