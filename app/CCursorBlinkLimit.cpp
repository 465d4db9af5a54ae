#include "CCursorBlinkLimit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimerEvent>

CCursorBlinkLimit::CCursorBlinkLimit(QObject* pParent, int nBlinkMs)
    : QObject(pParent)
    , m_nFlashTime(QGuiApplication::styleHints()->cursorFlashTime())
    , m_nBlinkMs(nBlinkMs)
{
    QCoreApplication::instance()->installEventFilter(this);
    m_timerStop.start(m_nBlinkMs, this);
}

CCursorBlinkLimit::~CCursorBlinkLimit()
{
    Blink(true);
}

bool CCursorBlinkLimit::IsBlinking() const
{
    return QGuiApplication::styleHints()->cursorFlashTime() != 0;
}

bool CCursorBlinkLimit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Only input that reaches a window counts; the same event passes here again
    // for every widget on its way.
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        if (pWatched->isWindowType()) {
            Blink(true);
            m_timerStop.start(m_nBlinkMs, this);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void CCursorBlinkLimit::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() != m_timerStop.timerId())
        return QObject::timerEvent(pEvent);
    m_timerStop.stop();
    Blink(false);
}

void CCursorBlinkLimit::Blink(bool bOn)
{
    // Line edits follow a change of the flash time at once; 0 shows the cursor
    // steadily.
    const int nWanted = bOn ? m_nFlashTime : 0;
    if (QGuiApplication::styleHints()->cursorFlashTime() != nWanted)
        QGuiApplication::styleHints()->setCursorFlashTime(nWanted);
}
