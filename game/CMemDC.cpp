/*
 * Keeps a painter open on an image from construction until TakeFrame ends it and moves the image
 * out.
 */
#include "CMemDC.h"

CMemDC::CMemDC(const QSize& size, qreal dDevicePixelRatio)
    : m_imgBuffer(size * dDevicePixelRatio, QImage::Format_RGB32)
{
    m_imgBuffer.setDevicePixelRatio(dDevicePixelRatio);
    m_imgBuffer.fill(Qt::white);
    m_painter.begin(&m_imgBuffer);
}

QImage CMemDC::TakeFrame()
{
    if (m_painter.isActive())
        m_painter.end();
    return std::move(m_imgBuffer);
}
