#include "CStudyRecord.h"

#include "CDataPaths.h"
#include "FilePath.h"
#include "Settings.h"
#include "grammar/CompanionNames.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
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

void CStudyRecord::LogAnswer(const GrammarRecord& entry, bool bRight, std::optional<std::int64_t> nMs)
{
    const auto now = Now();
    const FsrsGrade grade = bRight ? FsrsGrade::Good : FsrsGrade::Again;
    if (m_pSchedule) {
        const std::size_t nEntry = m_pSchedule->FindEntry(entry.strGrammar);
        if (nEntry < m_pSchedule->size())
            m_pSchedule->Apply(nEntry, now, grade);
    }
    if (!m_appender.IsOpen() && !m_appender.Open(FilePath(LogFile()))) {
        TellLogFailure();
        return;
    }
    // A word a log line cannot hold (a TAB in a learner's own entry) is left
    // out of the schedule; its count in the grammar file is kept as always.
    const ReviewLogAppend result = m_appender.Append(now, entry.strGrammar, grade, nMs);
    if (result == ReviewLogAppend::Written) {
        m_bWritten = true;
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

const Schedule& CStudyRecord::GetSchedule()
{
    if (!m_pSchedule) {
        m_pSchedule = std::make_unique<Schedule>(m_store, Fsrs(Retention()));
        m_pSchedule->ReplayLog(FilePath(LogFile()), GetRenames());
    }
    return *m_pSchedule;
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

int CStudyRecord::NewPerDay()
{
    return Settings::Get(Settings::kNewPerDay);
}

ReviewQueue CStudyRecord::Queue(LevelFilter nLevelFilter)
{
    return BuildReviewQueue(m_store, GetSchedule(), nLevelFilter, Now(), NewPerDay(),
                            &CStudyRecord::LocalDay);
}

std::size_t CStudyRecord::DueCount(LevelFilter nLevelFilter)
{
    return ::DueCount(m_store, GetSchedule(), nLevelFilter, Now());
}

std::optional<std::chrono::sys_seconds> CStudyRecord::NextDue(LevelFilter nLevelFilter)
{
    return NextDueTime(m_store, GetSchedule(), nLevelFilter);
}

long long CStudyRecord::LocalDay(std::chrono::sys_seconds time)
{
    return QDateTime::fromSecsSinceEpoch(time.time_since_epoch().count()).date().toJulianDay();
}

std::chrono::year_month_day CStudyRecord::LocalDate(long long nDay)
{
    const QDate date = QDate::fromJulianDay(nDay);
    return std::chrono::year_month_day{std::chrono::year(date.year()),
                                       std::chrono::month(static_cast<unsigned>(date.month())),
                                       std::chrono::day(static_cast<unsigned>(date.day()))};
}

ProgressCalendar CStudyRecord::Calendar(std::chrono::sys_seconds now)
{
    return ProgressCalendar{now, &CStudyRecord::LocalDay, &CStudyRecord::LocalDate};
}

std::chrono::sys_seconds CStudyRecord::Now()
{
    return std::chrono::sys_seconds(std::chrono::seconds(QDateTime::currentSecsSinceEpoch()));
}
