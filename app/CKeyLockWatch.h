#pragma once

#include <QObject>

class QEvent;

// Tells when the lock keys may have changed, so that their panes are read
// again then and never polled: a lock key pressed or released in any window
// of the program, or the program becoming active again (a key may have been
// pressed while another program had the keyboard).
class CKeyLockWatch : public QObject
{
    Q_OBJECT

public:
    explicit CKeyLockWatch(QObject* pParent = nullptr);

    static bool MayChangeLocks(const QEvent* pEvent);

signals:
    void LocksMayHaveChanged();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
};
