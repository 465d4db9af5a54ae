/*
 * Runs the fit on a worker thread that works on copies of the log path, day rule and parameters,
 * and shares only the cancel flag with the object. The worker reads the log into histories, fits
 * them, and posts its signals to the object's own thread. Cancel just sets the flag, which is
 * looked at on progress calls, so a log being read is read to its end first.
 */
#include "CScheduleFit.h"

#include "FilePath.h"
#include "review/ReviewLog.h"

#include <QMetaObject>
#include <QThread>

CScheduleFit::CScheduleFit(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<FitOutcome>("FitOutcome");
}

CScheduleFit::~CScheduleFit()
{
    // Without the flag set first, the wait below would last for the whole fit.
    Cancel();
    if (m_pThread) {
        m_pThread->wait();
        delete m_pThread;
    }
}

bool CScheduleFit::IsRunning() const
{
    return m_pThread && m_pThread->isRunning();
}

void CScheduleFit::Cancel()
{
    if (m_pCancel)
        m_pCancel->store(true);
}

bool CScheduleFit::Start(const QString& strLog, LocalDayOf fnDay, const FsrsParameters& start)
{
    if (IsRunning())
        return false;
    if (m_pThread) {
        m_pThread->wait();
        delete m_pThread;
    }
    // A new flag for each run: one left true by an earlier Cancel would stop this fit at its first
    // progress call.
    m_pCancel = std::make_shared<std::atomic_bool>(false);
    const std::filesystem::path log = FilePath(strLog);
    // The thread never outlives this: the destructor waits for it.
    CScheduleFit* self = this;
    const auto cancel = m_pCancel;
    m_pThread = QThread::create([self, log, fnDay = std::move(fnDay), start, cancel] {
        const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
        const FitLog answers = FitHistoriesFromLog(
            [&log](const ReviewLogVisitor& visitor) { return ReadReviewLog(log, visitor); }, fnDay, now);
        int nLastShown = -1;
        const FitOutcome outcome = FitFsrsParameters(answers.vecHistories, start, [&](int nDone, int nTotal) {
            // A few dozen updates are enough for a bar.
            const int nShown = nTotal > 0 ? nDone * 50 / nTotal : 0;
            // With nTotal 200, nDone 4 to 7 all give 1 and post once; starting at -1 lets the
            // first 0 through.
            if (nShown != nLastShown) {
                nLastShown = nShown;
                QMetaObject::invokeMethod(
                    self, [self, nDone, nTotal] { emit self->Progress(nDone, nTotal); },
                    Qt::QueuedConnection);
            }
            return !cancel->load();
        });
        const qulonglong nAnswers = answers.nAnswers;
        // Posted after the last Progress to the same object, so it arrives behind it.
        QMetaObject::invokeMethod(
            self, [self, outcome, nAnswers] { emit self->Finished(outcome, nAnswers); },
            Qt::QueuedConnection);
    });
    m_pThread->start();
    return true;
}
