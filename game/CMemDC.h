#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

// One frame's off-screen buffer: a white image of the client size that the
// whole frame is drawn into and that is then shown in one piece. On a HiDPI
// screen the buffer has the screen's pixels and is drawn in window units.
class CMemDC
{
public:
    CMemDC(const QSize& size, qreal dDevicePixelRatio);

    QPainter& Painter() { return m_painter; }

    // Ends the drawing and hands over the finished frame.
    QImage TakeFrame();

private:
    QImage m_imgBuffer;
    QPainter m_painter;
};
