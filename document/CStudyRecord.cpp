#include "CStudyRecord.h"

#include "CDataPaths.h"
#include "FilePath.h"
#include "Settings.h"
#include "grammar/CompanionNames.h"
#include "storage/StateFile.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

CStudyRecord::CStudyRecord(const GrammarStore& store, QObject* parent) : QObject(parent), m_store(store)
{
}

CStudyRecord::~CStudyRecord()
{
    if (m_bWritten)
        m_appender.Sync();
}

void CStudyRecord::SetGrammarFile(const QString& strGrammarFile)
{
    if (strGrammarFile == m_strGrammarFile)
        return;
    if (m_bWritten)
        m_appender.Sync();
    m_appender.Close();
    m_bWritten = false;
    m_strGrammarFile = strGrammarFile;
    Forget();
}

QString CStudyRecord::LogFile() const
{
    return PathText(ReviewLogPath(FilePath(QFileInfo(m_strGrammarFile).absoluteFilePath())));
}

std::optional<std::chrono::sys_seconds> CStudyRecord::LogAnswer(const GrammarRecord& entry, bool bRight,
                                                                std::optional<std::int64_t> nMs,
                                                                std::u16string_view strSentence)
{
    const auto now = Now();
    const FsrsGrade grade = bRight ? FsrsGrade::Good : FsrsGrade::Again;
    const std::string strKey = strSentence.empty() || strSentence == entry.strExample
        ? std::string()
        : ReviewSentenceKey(strSentence);
    // A clock gone back: the schedule is replayed from the log when next
    // needed, this answer in it, so that it stands where a restart puts it.
    bool bReplay = false;
    if (m_pSchedule) {
        const std::size_t nEntry = m_pSchedule->FindEntry(entry.strGrammar);
        if (nEntry < m_pSchedule->size())
            bReplay = !m_pSchedule->Apply(nEntry, now, grade, strKey);
    }
    if (bReplay)
        Forget();
    if (!m_appender.IsOpen() && !m_appender.Open(FilePath(LogFile()))) {
        TellLogFailure();
        return std::nullopt;
    }
    // A word a log line cannot hold (a TAB in a learner's own entry) is left
    // out of the schedule; its count in the grammar file is kept as always.
    const ReviewLogAppend result = m_appender.Append(now, entry.strGrammar, grade, nMs, strKey);
    if (result == ReviewLogAppend::Written) {
        m_bWritten = true;
        return now;
    }
    if (result == ReviewLogAppend::Failed)
        TellLogFailure();
    return std::nullopt;
}

void CStudyRecord::TakeBackMiss(const GrammarRecord& entry, std::chrono::sys_seconds miss)
{
    if (!m_appender.IsOpen() && !m_appender.Open(FilePath(LogFile()))) {
        TellLogFailure();
        return;
    }
    const ReviewLogAppend result = m_appender.AppendTakeBack(Now(), entry.strGrammar, miss);
    if (result == ReviewLogAppend::Written) {
        m_bWritten = true;
        Forget();
    } else if (result == ReviewLogAppend::Failed) {
        TellLogFailure();
    }
}

void CStudyRecord::TellLogFailure()
{
    if (m_bToldLogFailure)
        return;
    m_bToldLogFailure = true;
    emit LogFailed(QDir::toNativeSeparators(LogFile())
                   + QStringLiteral(" cannot be written: your answers of this run are not kept for the "
                                    "review schedule."));
}

void CStudyRecord::Sync()
{
    if (m_bWritten)
        m_appender.Sync();
    emit AnswersChanged();
}

void CStudyRecord::Forget()
{
    m_pSchedule.reset();
}

namespace {

// A snapshot larger than this is no snapshot of ours: it is not read.
constexpr qint64 kSnapshotLimit = 64 << 20;
// A replay that read fewer lines than this after the snapshot leaves it as
// it is: the next one reads them again in less time than a write takes.
constexpr std::size_t kSnapshotLines = 2000;

} // namespace

QString CStudyRecord::SnapshotFile() const
{
    // One per log, named after the log's path.
    const QByteArray path = QFileInfo(LogFile()).absoluteFilePath().toUtf8();
    const std::uint64_t nHash = ReviewChecksum(std::string_view(path.constData(), path.size()));
    return QDir(CDataPaths::StateFolder())
        .filePath(QStringLiteral("%1.schedule").arg(nHash, 16, 16, QLatin1Char('0')));
}

QString CStudyRecord::SnapshotKey()
{
    // What the schedule depends on that it does not see itself: the days'
    // zone and start, and the renames that lead old words to entries.
    const QFileInfo renames(
        CDataPaths::ForThisProcess().ReadOnlyFile(QString::fromLatin1(CompanionNames::kRenames)));
    return QString::fromUtf8(QTimeZone::systemTimeZoneId()) + QLatin1Char('\n')
        + QString::number(DayStartHour()) + QLatin1Char('\n') + renames.absoluteFilePath() + QLatin1Char('\n')
        + QString::number(renames.size()) + QLatin1Char('\n')
        + QString::number(renames.lastModified().toMSecsSinceEpoch());
}

const Schedule& CStudyRecord::GetSchedule()
{
    if (!m_pSchedule) {
        m_pSchedule = std::make_unique<Schedule>(m_store, Fsrs(Retention(), Parameters()), LearnerDays());
        const QByteArray key = SnapshotKey().toUtf8();
        const std::string_view keyView(key.constData(), static_cast<std::size_t>(key.size()));
        // The snapshot of the last replay: only the answers after it are read.
        QByteArray snapshot;
        QFile file(SnapshotFile());
        if (file.open(QIODevice::ReadOnly) && file.size() <= kSnapshotLimit)
            snapshot = file.read(file.size());
        file.close();
        const ScheduleReplay replay = m_pSchedule->ReplayLogFrom(
            std::string_view(snapshot.constData(), static_cast<std::size_t>(snapshot.size())), keyView,
            FilePath(LogFile()), GetRenames(), Now());
        const std::size_t nLines =
            replay.nAnswers + replay.nTakenBack + replay.nSkipped + replay.nUnknown + replay.vecFuture.size();
        if (nLines >= kSnapshotLines)
            WriteSnapshot(keyView);
    }
    return *m_pSchedule;
}

void CStudyRecord::WriteSnapshot(std::string_view key)
{
    const std::optional<std::string> bytes = m_pSchedule->Snapshot(key);
    if (!bytes)
        return;
    // Written as the grammar file is saved, whole or not at all; a snapshot
    // read that is not the schedule's is never taken in any case.
    QDir().mkpath(CDataPaths::StateFolder());
    const GrammarSaveResult result = WriteStateFile(FilePath(SnapshotFile()), *bytes);
    // A snapshot not written costs only time: the next run replays more.
    // It is told once per run, on the standard error, as no box would help.
    if (!result && !m_bToldSnapshotFailure) {
        m_bToldSnapshotFailure = true;
        qWarning("Zettelkram: the schedule's snapshot %s is not written: %s",
                 qUtf8Printable(QDir::toNativeSeparators(SnapshotFile())),
                 qUtf8Printable(QString::fromStdU16String(SaveFailureText(result.failure))));
    }
}

const Renames& CStudyRecord::GetRenames()
{
    if (!m_renames) {
        const QString strRenames =
            CDataPaths::ForThisProcess().ReadOnlyFile(QString::fromLatin1(CompanionNames::kRenames));
        m_renames = ReadRenames({FilePath(strRenames)});
    }
    return *m_renames;
}

double CStudyRecord::Retention()
{
    return Settings::Get(Settings::kRetention) / 100.0;
}

FsrsParameters CStudyRecord::Parameters()
{
    const QString strText = Settings::Get(Settings::kParameters);
    if (strText.isEmpty())
        return kFsrs6Defaults;
    if (const std::optional<FsrsParameters> w = ParseFsrsParameters(strText.toStdString()))
        return *w;
    if (!m_bToldParameters) {
        m_bToldParameters = true;
        emit ParametersRefused(QStringLiteral("The schedule's fitted parameters in the settings are not "
                                              "usable, so FSRS's defaults are used instead. Fit the schedule "
                                              "to your answers again, or restore the defaults."));
    }
    return kFsrs6Defaults;
}

void CStudyRecord::SetParameters(const FsrsParameters& w)
{
    if (w == kFsrs6Defaults)
        Settings::Remove(Settings::kParameters);
    else
        Settings::Write(Settings::kParameters, QString::fromStdString(FormatFsrsParameters(w)));
    m_bToldParameters = false;
    Forget();
}

std::u16string CStudyRecord::SentenceForReview(const GrammarRecord& entry,
                                               const std::vector<std::u16string>& vecOthers)
{
    if (vecOthers.empty())
        return entry.strExample;
    // The schedule keeps when each word was asked with each sentence, so
    // that the log is not read again for them.
    const Schedule& schedule = GetSchedule();
    const std::size_t nEntry = schedule.FindEntry(entry.strGrammar);
    const auto lastAsked = [&](const std::u16string& strSentence) -> std::int64_t {
        if (nEntry >= schedule.size())
            return -1;
        const std::string strKey =
            strSentence == entry.strExample ? std::string() : ReviewSentenceKey(strSentence);
        const std::optional<std::chrono::sys_seconds> asked = schedule.LastAsked(nEntry, strKey);
        return asked ? asked->time_since_epoch().count() : -1;
    };
    std::u16string strBest = entry.strExample;
    std::int64_t nBest = lastAsked(entry.strExample);
    for (const std::u16string& strSentence : vecOthers) {
        const std::int64_t nLast = lastAsked(strSentence);
        if (nLast < nBest) {
            nBest = nLast;
            strBest = strSentence;
        }
    }
    return strBest;
}

std::optional<PatternFigures> CStudyRecord::FiguresFor(std::size_t nPos)
{
    const Schedule& schedule = GetSchedule();
    if (nPos >= schedule.size() || schedule.IsNew(nPos))
        return std::nullopt;
    const FsrsCard& card = schedule.Card(nPos);
    PatternFigures figures;
    figures.nAnswers = card.nReps;
    // The schedule counts a pattern's misses, a miss taken back not among them.
    figures.nMisses = schedule.Misses(nPos);
    figures.nRight = std::max(0, card.nReps - figures.nMisses);
    const QLocale locale;
    if (card.lastReview)
        figures.strLastAnswer =
            locale
                .toString(QDateTime::fromSecsSinceEpoch(card.lastReview->time_since_epoch().count()),
                          QLocale::ShortFormat)
                .toStdU16String();
    const std::chrono::year_month_day due = LearnerDate(card.nDueDay);
    figures.strDue =
        locale
            .toString(QDate(static_cast<int>(due.year()), static_cast<int>(unsigned(due.month())),
                            static_cast<int>(unsigned(due.day()))),
                      QLocale::LongFormat)
            .toStdU16String();
    figures.dStability = card.dStability;
    figures.dRecall = schedule.Retrievability(nPos, Now());
    return figures;
}

std::size_t CStudyRecord::AnswersAfterTheFirst()
{
    const Schedule& schedule = GetSchedule();
    std::size_t n = 0;
    for (std::size_t nEntry = 0; nEntry < schedule.size(); ++nEntry) {
        if (schedule.WordEntry(nEntry) == nEntry && schedule.Card(nEntry).nReps > 1)
            n += static_cast<std::size_t>(schedule.Card(nEntry).nReps - 1);
    }
    return n;
}

bool CStudyRecord::HasOwnParameters() const
{
    return !Settings::Get(Settings::kParameters).isEmpty();
}

int CStudyRecord::NewPerDay()
{
    return Settings::Get(Settings::kNewPerDay);
}

int CStudyRecord::DayStartHour()
{
    return Settings::Get(Settings::kDayStart);
}

ReviewQueue CStudyRecord::Queue(LevelFilter nLevelFilter)
{
    return BuildReviewQueue(m_store, GetSchedule(), nLevelFilter, Now(), NewPerDay());
}

ReviewQueueCounts CStudyRecord::QueueCounts(LevelFilter nLevelFilter)
{
    return CountReviewQueue(m_store, GetSchedule(), nLevelFilter, Now(), NewPerDay());
}

std::optional<std::chrono::sys_seconds> CStudyRecord::NextDue(LevelFilter nLevelFilter)
{
    const std::optional<long long> nDay = NextDueDay(m_store, GetSchedule(), nLevelFilter);
    if (!nDay)
        return std::nullopt;
    // The moment the due day starts.
    const std::chrono::year_month_day date = LearnerDate(*nDay);
    const QDateTime start(QDate(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                                static_cast<int>(unsigned(date.day()))),
                          QTime(DayStartHour(), 0), QTimeZone::systemTimeZone());
    return std::chrono::sys_seconds(std::chrono::seconds(start.toSecsSinceEpoch()));
}

LocalDayOf CStudyRecord::LearnerDays(const QTimeZone& zone, int nDayStartHour)
{
    return [zone, nDayStartHour](std::chrono::sys_seconds time) {
        const qint64 nUtc = time.time_since_epoch().count();
        const int nOffset = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(nUtc, QTimeZone::utc()));
        return LearnerDayOfLocalSeconds(nUtc + nOffset, nDayStartHour);
    };
}

LocalDayOf CStudyRecord::LearnerDays()
{
    return LearnerDays(QTimeZone::systemTimeZone(), DayStartHour());
}

std::chrono::sys_seconds CStudyRecord::Now()
{
    return std::chrono::sys_seconds(std::chrono::seconds(QDateTime::currentSecsSinceEpoch()));
}
