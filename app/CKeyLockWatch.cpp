#include "CKeyLockWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

CKeyLockWatch::CKeyLockWatch(QObject* pParent) : QObject(pParent)
{
    if (QCoreApplication* pApp = QCoreApplication::instance())
        pApp->installEventFilter(this);
}

bool CKeyLockWatch::MayChangeLocks(const QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        switch (static_cast<const QKeyEvent*>(pEvent)->key()) {
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return true;
        default:
            return false;
        }
    case QEvent::ApplicationActivate:
        return true;
    case QEvent::ApplicationStateChange:
        return static_cast<const QApplicationStateChangeEvent*>(pEvent)->applicationState()
            == Qt::ApplicationActive;
    default:
        return false;
    }
}

bool CKeyLockWatch::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // A key event passes through here once for its window and again for each
    // widget on its way up; the panes are read once, at the window.
    if (MayChangeLocks(pEvent) && (pWatched == QCoreApplication::instance() || pWatched->isWindowType()))
        emit LocksMayHaveChanged();
    return QObject::eventFilter(pWatched, pEvent);
}
