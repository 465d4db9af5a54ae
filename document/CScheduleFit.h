#pragma once

#include "review/FsrsFit.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// Fits the schedule's parameters to the learner's review log off the
// interface's thread: the log is read and the fit run in a thread of its own,
// which reports its progress and its outcome through signals (queued to the
// thread that started it) and stops at Cancel. One fit at a time.
class CScheduleFit : public QObject
{
    Q_OBJECT
public:
    explicit CScheduleFit(QObject* parent = nullptr);
    ~CScheduleFit() override;

    // Starts a fit of the log at strLog, its days counted as fnDay counts
    // them, from the parameters `start`; false while one runs.
    bool Start(const QString& strLog, LocalDayOf fnDay, const FsrsParameters& start);
    void Cancel();
    bool IsRunning() const;

signals:
    void Progress(int nDone, int nTotal);
    // The fit ended (Cancelled too); nAnswers the answers the log gave.
    void Finished(const FitOutcome& outcome, qulonglong nAnswers);

private:
    QThread* m_pThread = nullptr;
    std::shared_ptr<std::atomic_bool> m_pCancel;
};
