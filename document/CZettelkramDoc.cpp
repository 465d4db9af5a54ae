/*
 * Keeps the grammar entries in memory in step with the grammar file: it loads them, writes changed
 * counts back, restores backups and takes back a judged miss. Counts are changed straight in the
 * store, so unsaved ones are found by comparing a fingerprint of the counts with the one kept at
 * the last load, save or drop. A load may bar its file from being written, and later saves look
 * that up under the file's full native path. Companion files for tool tips and cards are read on
 * first use and kept until their file list is set again. Results leave as return values and
 * signals.
 */
#include "CZettelkramDoc.h"

#include "CDataPaths.h"
#include "FilePath.h"
#include "grammar/CompanionFile.h"
#include "grammar/GrammarFile.h"
#include "storage/GrammarLoad.h"
#include "storage/GrammarSave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>

namespace {

// The nearest of the file messages for an open that failed.
FileError Cause(const QString& strPath, bool bWrite)
{
    const QFileInfo info(strPath);
    // The tests go from the folder to the file to its permissions, and the first that fails gives
    // the cause. They look at the disk after the failed open, not at the error of the open itself.
    if (!info.absoluteDir().exists())
        return FileError::BadPath;
    // The folder exists here, so a missing file means "not found" for a read, but for a write that
    // the folder did not let it be created.
    if (!info.exists())
        return bWrite ? FileError::AccessDenied : FileError::NotFound;
    if (info.isDir() || (bWrite ? !info.isWritable() : !info.isReadable()))
        return FileError::AccessDenied;
    return FileError::Generic;
}

QString FailureText(const QString& strPath, bool bWrite)
{
    return QString::fromStdU16String(FileErrorText(Cause(strPath, bWrite), strPath.toStdU16String()));
}

// FNV-1a over the entry count and every count: a change of any count shows.
std::uint64_t CountsFingerprint(const GrammarStore& store)
{
    std::uint64_t nHash = 14695981039346656037ull;
    // Takes the eight bytes from the lowest up by shifting, so the result does not depend on the
    // machine's byte order.
    const auto mix = [&nHash](std::uint64_t nValue) {
        for (int nByte = 0; nByte < 8; ++nByte) {
            nHash ^= (nValue >> (8 * nByte)) & 0xFF;
            nHash *= 1099511628211ull;
        }
    };
    // The size goes in first, so that stores of different lengths start from different values even
    // where their counts are all 0. Order matters too: the counts 1, 0 and 0, 1 are mixed in
    // differently.
    mix(store.size());
    for (const GrammarRecord& record : store)
        mix(static_cast<std::uint32_t>(record.nIncorrect));
    return nHash;
}

} // namespace

// The fingerprint starts from the store as constructed, so nothing looks unsaved before the first
// load. This relies on m_vecGrammar being declared, and so constructed, before m_nFileCounts.
CZettelkramDoc::CZettelkramDoc(QObject* parent)
    : QObject(parent)
    , m_nFileCounts(CountsFingerprint(m_vecGrammar))
{
}

// Compares values, not events: a count raised from 2 to 3 and lowered to 2 again is no difference.
bool CZettelkramDoc::CountsDifferFromFile() const
{
    return CountsFingerprint(m_vecGrammar) != m_nFileCounts;
}

// Call this only when the store was just read or written, or when its counts are given up: from
// then on CountsDifferFromFile measures against the store as it is now.
void CZettelkramDoc::CountsAreInTheFile()
{
    m_nFileCounts = CountsFingerprint(m_vecGrammar);
}

void CZettelkramDoc::SetCompanions(ConfusableGroups confusable, Meanings meanings)
{
    m_confusable = std::move(confusable);
    m_meanings = std::move(meanings);
}

const Translations& CZettelkramDoc::GetTranslations() const
{
    // An empty result fills the optional as well, so files that gave nothing are not read again at
    // each tool tip. The reference returned lasts until the translations or their files are set
    // anew.
    if (!m_translations)
        m_translations = ReadTranslations(m_vecTranslationFiles);
    return *m_translations;
}

void CZettelkramDoc::SetTranslationFiles(std::vector<std::filesystem::path> vecFiles)
{
    m_vecTranslationFiles = std::move(vecFiles);
    // Drops what was read from the old files; the next GetTranslations reads the new list.
    m_translations.reset();
}

void CZettelkramDoc::SetCardFiles(CardFiles files)
{
    m_cardFiles = std::move(files);
    m_cardCompanions.reset();
}

const CZettelkramDoc::CardCompanions& CZettelkramDoc::GetCardCompanions() const
{
    // One request for sentences, readings or neighbours reads all three, and SetCardFiles drops
    // all three together.
    if (!m_cardCompanions)
        m_cardCompanions =
            CardCompanions{ReadExampleSentences(m_cardFiles.vecSentences),
                           ReadReadings(m_cardFiles.vecReadings), ReadNeighbours(m_cardFiles.vecNeighbours)};
    return *m_cardCompanions;
}

const ExampleSentences& CZettelkramDoc::GetSentences() const
{
    return GetCardCompanions().sentences;
}

std::u16string CZettelkramDoc::ExampleWithReadings(const GrammarRecord& record) const
{
    const Readings::Entry* pEntry = GetCardCompanions().readings.Find(record.strGrammar);
    // An entry may have readings of which none occurs in this sentence: that gives an empty text
    // too, not the sentence unchanged, so a caller can tell that there is nothing to add.
    if (!pEntry || ReadingsIn(record.strExample, pEntry->vecSentence).empty())
        return {};
    return WithReadings(record.strExample, pEntry->vecSentence);
}

std::optional<PatternCard> CZettelkramDoc::CardFor(std::size_t nPos) const
{
    // EntryCount, not size(), is the limit, because the store's trailer record is no entry and
    // gets no card.
    if (nPos >= EntryCount(m_vecGrammar))
        return std::nullopt;
    const CardCompanions& companions = GetCardCompanions();
    PatternSources sources;
    sources.pMeanings = &m_meanings;
    sources.pTranslations = &GetTranslations();
    sources.pReadings = &companions.readings;
    sources.pGroups = &m_confusable;
    sources.pNeighbours = &companions.neighbours;
    sources.pSentences = &companions.sentences;
    return BuildPatternCard(m_vecGrammar[nPos], sources);
}

// The record of answers and the backups must follow the same file as the store, so all three are
// set here. Nothing is read: the old entries stay until LoadGrammarFile.
void CZettelkramDoc::SetGrammarFile(const QString& strPath)
{
    m_strGrammarFile = strPath;
    m_study.SetGrammarFile(strPath);
    m_backups.SetGrammarFile(QFileInfo(strPath).absoluteFilePath());
}

// Besides being shown, this text is the key into m_mapNoSave and the two sets of files already
// told. Use it for each lookup, since the same file spelled another way would not be found.
QString CZettelkramDoc::NativePath() const
{
    return QDir::toNativeSeparators(QFileInfo(m_strGrammarFile).absoluteFilePath());
}

void CZettelkramDoc::TellRecovery(const SaveRecovery& recovery, const QString& strPath)
{
    // Without a recovery the place and time hold nothing to tell, so this returns before the texts
    // are made.
    if (recovery.outcome == SaveRecovery::Outcome::None)
        return;
    const QString strCopy = QDir::toNativeSeparators(PathText(recovery.place.copy));
    const QString strJournal = QDir::toNativeSeparators(PathText(recovery.place.journal));
    const QString strWhen =
        QDateTime::fromSecsSinceEpoch(recovery.nStarted).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString strText;
    switch (recovery.outcome) {
    case SaveRecovery::Outcome::None:
        return;
    case SaveRecovery::Outcome::Restored:
        // The journal is gone now: this is told once by itself.
        emit LoadNotice(
            QStringLiteral("A save of %1 was cut short on %2. Zettelkram put the file back as it was "
                           "before that save, from its copy %3.")
                .arg(strPath, strWhen, strCopy));
        return;
    case SaveRecovery::Outcome::CopyMismatch:
        // SaveGrammarFile finds this entry and writes nothing. The cause starts in lower case and
        // has no full stop because it is set into the middle of the message about a failed save.
        m_mapNoSave.insert(
            strPath, QStringLiteral("the copy of a save that was cut short does not match its journal"));
        strText =
            QStringLiteral("A save of %1 was cut short, and its copy %2 does not match the journal %3, so "
                           "nothing was put back. Zettelkram saves nothing to %1 until it starts again.")
                .arg(strPath, strCopy, strJournal);
        break;
    case SaveRecovery::Outcome::RestoreFailed:
        // The store holds the copy's entries: each save puts the file back
        // from the copy first, and saves once that succeeds.
        strText =
            QStringLiteral("A save of %1 was cut short on %2, and the file could not be put back from its "
                           "copy %3 (%4). The copy was read instead, and its journal %5 stays until a "
                           "save puts the file back.")
                .arg(strPath, strWhen, strCopy, QString::fromStdU16String(SaveFailureText(recovery.cause)),
                     strJournal);
        break;
    }
    TellLoadOnce(strPath, strText);
}

void CZettelkramDoc::TellLoadOnce(const QString& strPath, const QString& strMessage)
{
    // One set serves all notices that come through here, so the first one told for a path silences
    // later ones of another kind.
    if (m_setToldLoad.contains(strPath))
        return;
    m_setToldLoad.insert(strPath);
    emit LoadNotice(strMessage);
}

void CZettelkramDoc::SetLevelFilter(LevelFilter nLevelFilter, LevelFilter nLevelChecked, bool bTell)
{
    // Both values are set before the signal, so that a window answering it reads the new pair.
    m_nLevelFilter = nLevelFilter;
    m_nLevelChecked = nLevelChecked;
    // A choice of the same level again is told too: the list is filled anew.
    if (bTell)
        emit LevelFilterChanged();
}

void CZettelkramDoc::SetUnsaved(bool bUnsaved, const QString& strCause)
{
    // Good saves in a row stay silent, but a repeated failure passes, since its cause may have
    // changed.
    if (!bUnsaved && !m_bUnsaved)
        return;
    m_bUnsaved = bUnsaved;
    m_strSaveFailure = strCause;
    emit SaveFailing(strCause);
}

void CZettelkramDoc::NoteMiss(JudgedMiss miss)
{
    m_lastMiss = std::move(miss);
    emit LastMissChanged();
}

std::optional<QString> CZettelkramDoc::AppendBeside(const QString& strName, const QByteArray& header,
                                                    const QByteArray& text, QString* pWritten) const
{
    const auto append = [&](const QString& strPath) -> std::optional<QString> {
        QFile file(strPath);
        // Asked before the open, which creates a missing file: afterwards each file would look old
        // and the header would never be written.
        const bool bNew = !file.exists();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return file.errorString();
        // After a line cut short by a crash, the new text starts a line of its own.
        QByteArray bytes = bNew ? header : QByteArray();
        if (!bNew && file.size() > 0) {
            // The file is open for appending only, so a second handle reads its last byte. A file
            // ending in "a<TAB>b" without a line break gets one first; otherwise the new text
            // would run on in that line.
            QFile reader(strPath);
            if (reader.open(QIODevice::ReadOnly) && reader.seek(reader.size() - 1)) {
                char last = 0;
                if (reader.getChar(&last) && last != '\n')
                    bytes += '\n';
            }
        }
        bytes += text;
        // Past the companion files' limit the whole file would be skipped when
        // read: it is not written to.
        if (static_cast<std::size_t>(file.size() + bytes.size()) > kCompanionFileLimit)
            return QStringLiteral("it would be larger than the size limit of %1 MiB")
                .arg(kCompanionFileLimit >> 20);
        // Written bytes may still sit in the buffer: the flush brings a full disk to light here,
        // while the error can still be returned.
        if (file.write(bytes) != bytes.size() || !file.flush())
            return file.errorString();
        file.close();
        if (pWritten)
            *pWritten = strPath;
        return std::nullopt;
    };
    const QString strBeside = QFileInfo(m_strGrammarFile).dir().filePath(strName);
    std::optional<QString> error = append(strBeside);
    if (!error)
        return std::nullopt;
    // A folder that takes no new files: the state folder holds it instead.
    if (!QFileInfo::exists(strBeside)) {
        // Reached only when the file is still missing after the failed try. A file that exists but
        // cannot be written is reported instead, so its lines are not split over two places.
        const QString strState = QDir(CDataPaths::StateFolder()).filePath(strName);
        if (QDir().mkpath(CDataPaths::StateFolder()) && !append(strState))
            return std::nullopt;
    }
    // Names the first failure, beside the grammar file, even when the state folder failed as well.
    return QDir::toNativeSeparators(strBeside) + QStringLiteral(" could not be written: ") + *error;
}

bool CZettelkramDoc::TakeBackLastMiss()
{
    // The position is checked against the store as it is now, before it is used as an index.
    if (!m_lastMiss || m_lastMiss->nPos >= EntryCount(m_vecGrammar))
        return false;
    // Copied because the reset destroys the original. The reset comes before the rest, so a second
    // call finds no miss and cannot lower the count twice.
    const JudgedMiss miss = *m_lastMiss;
    m_lastMiss.reset();
    emit LastMissChanged();
    // A reference into the store, used until TakeBackMiss below: a slot reached from the save or
    // from CountsChanged must not reload the store.
    GrammarRecord& entry = m_vecGrammar[miss.nPos];
    // A count of 3 becomes 2; a count already at 0 stays there instead of turning negative.
    if (entry.nIncorrect > 0)
        entry.nIncorrect -= 1;
    // The result is not needed here: a failure is told by the save's own signals, and the
    // take-back goes on.
    SaveGrammarFile();
    emit CountsChanged();
    m_study.TakeBackMiss(entry, miss.time);
    m_study.Sync();
    // Neither word is offered as the other's wrong answer again: now, and
    // from the learner's own groups at every later start.
    m_confusable.AddGroup({miss.strWord, miss.strChosen});
    // Written in UTC, so the lines do not depend on the learner's time zone: second 0 gives
    // 1970-01-01T00:00:00Z.
    const QByteArray date = QDateTime::fromSecsSinceEpoch(miss.time.time_since_epoch().count(), Qt::UTC)
                                .toString(Qt::ISODate)
                                .toUtf8();
    const QByteArray word = QString::fromStdU16String(miss.strWord).toUtf8();
    const QByteArray chosen = QString::fromStdU16String(miss.strChosen).toUtf8();
    const QByteArray sentence = QString::fromStdU16String(miss.strSentence).toUtf8();
    // For the word A and the choice B this appends a remark line starting with "#" and then
    // "A<TAB>B", the group itself.
    if (const std::optional<QString> error = AppendBeside(
            QString::fromLatin1(CompanionNames::kConfusable),
            "# Your own groups: words that fit each other's sentences, never each other's wrong answers.\n",
            "# " + chosen + " fitted " + word + "'s sentence too (" + date + ")\n" + word + "\t" + chosen
                + "\n",
            nullptr))
        emit TakeBackFileFailed(*error);
    if (const std::optional<QString> error = AppendBeside(
            QString::fromLatin1(kFittedAnswers),
            "# Answers that fitted a sentence as well as its own word, taken back with Study > My Answer "
            "Fitted Too.\n# time<TAB>word asked<TAB>word chosen<TAB>sentence\n",
            date + "\t" + word + "\t" + chosen + "\t" + sentence + "\n", nullptr))
        emit TakeBackFileFailed(*error);
    // True means that a miss was taken back, even if the save or one of the two files failed.
    return true;
}

bool CZettelkramDoc::LoadGrammarFile()
{
    // A miss of the file read before cannot be taken back from the new one.
    if (m_lastMiss) {
        // Its position belongs to the old store. It is dropped before the read, so it is gone even
        // when the load then fails.
        m_lastMiss.reset();
        emit LastMissChanged();
    }
    // The full path tells the learner which file it is.
    const QString strPath = NativePath();
    const GrammarLoadResult result = LoadGrammarFileRecovering(
        FilePath(m_strGrammarFile), FilePath(CDataPaths::StateFolder()), m_vecGrammar);
    // Told before the error is looked at, so that a recovery is reported, and a mismatched copy
    // bars saving, even when the file cannot be read.
    TellRecovery(result.recovery, strPath);
    if (result.error != FileError::None) {
        // The store stays as it was.
        emit LoadFailed(QString::fromStdU16String(FileErrorText(result.error, strPath.toStdU16String())));
        return false;
    }
    // An editor may have saved the file in UTF-8: whatever it holds is not
    // written over.
    if (result.kind != GrammarFileKind::Utf16) {
        // The load still counts as done: the steps below run and true is returned. Only saving is
        // barred, until RestoreBackup lifts it.
        m_mapNoSave.insert(strPath,
                           result.kind == GrammarFileKind::Utf8Text
                               ? QStringLiteral("the grammar file is UTF-8 text")
                               : QStringLiteral("the grammar file holds no entries"));
        TellLoadOnce(strPath,
                     QString::fromStdU16String(GrammarFileKindText(result.kind, strPath.toStdU16String()))
                         + QLatin1Char('.'));
    }
    // Counts a failed save left in memory are given up with the old store.
    SetUnsaved(false);
    CountsAreInTheFile();
    // The schedule follows the entries read.
    m_study.Forget();
    // Comes last, so that windows answering it find the new entries, no unsaved counts and a
    // schedule that will be replayed.
    emit GrammarLoaded();
    return true;
}

bool CZettelkramDoc::SaveGrammarFile()
{
    const QString strPath = NativePath();
    // A path that is not in the map gives an empty text, which here means that saving is allowed.
    QString strCause = m_mapNoSave.value(strPath);
    // A file kept from saving was named at its load.
    if (!strCause.isEmpty()) {
        // Marked as told, so that strMessage stays empty below and only the short cause goes out.
        m_setToldSaveFailure.insert(strPath);
    } else {
        // The day's first save keeps the file as it was; a backup that fails
        // never stops the save.
        m_backups.BeforeSave();
        const GrammarSaveResult result =
            ::SaveGrammarFile(FilePath(m_strGrammarFile), m_vecGrammar, FilePath(CDataPaths::StateFolder()));
        if (result) {
            // The fingerprint is renewed before the signals, so a slot that asks sees no unsaved
            // counts.
            CountsAreInTheFile();
            SetUnsaved(false);
            emit Saved();
            return true;
        }
        strCause = QString::fromStdU16String(SaveFailureText(result.failure));
    }
    QString strMessage;
    // The set is not cleared by a good save: if saves fail, succeed and fail again in one run, the
    // second failure sends only its cause.
    if (!m_setToldSaveFailure.contains(strPath)) {
        m_setToldSaveFailure.insert(strPath);
        strMessage = QStringLiteral("Your counts could not be saved to %1: %2. They are kept until the next "
                                    "save, which tries again.")
                         .arg(strPath, strCause);
    }
    emit SaveFailed(strCause, strMessage);
    SetUnsaved(true, strCause);
    return false;
}

bool CZettelkramDoc::RestoreBackup(const QString& strBackup)
{
    const QString strPath = NativePath();
    const QString strBackupName = QDir::toNativeSeparators(strBackup);
    // Read into a store of its own, so that the entries in use stay untouched if a step below
    // fails.
    GrammarStore restored;
    GrammarFileKind kind = GrammarFileKind::NoEntries;
    if (const FileError error = ::LoadGrammarFile(FilePath(strBackup), restored, {}, &kind);
        error != FileError::None) {
        emit RestoreFailed(QString::fromStdU16String(FileErrorText(error, strBackupName.toStdU16String())));
        return false;
    }
    if (kind != GrammarFileKind::Utf16) {
        emit RestoreFailed(
            QString::fromStdU16String(GrammarFileKindText(kind, strBackupName.toStdU16String()))
            + QStringLiteral(": nothing was restored."));
        return false;
    }
    // Without a backup of the file as it is the restore could not be undone.
    QString strFailure;
    if (!m_backups.BackUpNow(strFailure)) {
        emit RestoreFailed(strFailure + QStringLiteral(" Nothing was restored, so that nothing is lost."));
        return false;
    }
    // Calls the free function, not the member: the member would write the store in use, and would
    // refuse a file that is barred from saving, which a restore may mend.
    const GrammarSaveResult result =
        ::SaveGrammarFile(FilePath(m_strGrammarFile), restored, FilePath(CDataPaths::StateFolder()));
    if (!result) {
        emit RestoreFailed(
            QStringLiteral("%1 could not be restored from %2: %3.")
                .arg(strPath, strBackupName, QString::fromStdU16String(SaveFailureText(result.failure))));
        return false;
    }
    // The file holds entries the program wrote now: it may be saved again.
    m_mapNoSave.remove(strPath);
    LoadGrammarFile();
    // True tells that the backup was written; if reading it again fails, LoadFailed tells that
    // separately.
    return true;
}

bool CZettelkramDoc::SaveGameCounts()
{
    const bool bSaved = SaveGrammarFile();
    // The answers are synced even when the counts could not be saved, as the log is a file of its
    // own.
    m_study.Sync();
    return bSaved;
}

void CZettelkramDoc::ShowGameCounts()
{
    emit CountsChanged();
}

bool CZettelkramDoc::SaveLeftGameCounts()
{
    // After a failed save the old fingerprint still stands, so leaving a later game without misses
    // tries those counts again.
    if (!CountsDifferFromFile())
        return true;
    const bool bSaved = SaveGameCounts();
    ShowGameCounts();
    return bSaved;
}

bool CZettelkramDoc::SaveUnsavedCounts()
{
    // Both tests are needed. With 2 in the file, a miss makes it 3 and the save fails; a take-back
    // makes it 2 again and that save fails too. The counts now match, but m_bUnsaved is still set,
    // so one more save is tried and clears the failure if it succeeds.
    return (!m_bUnsaved && !CountsDifferFromFile()) || SaveGrammarFile();
}

QString CZettelkramDoc::UnsavedCountsQuestion() const
{
    // Both texts go into one arg call, which fills the places in one pass: a "%2" within the path
    // is left as it is.
    return QStringLiteral("Your counts since the last save could not be saved to %1: %2.\n\n"
                          "Discard them?")
        .arg(NativePath(), m_strSaveFailure);
}

void CZettelkramDoc::DropUnsavedCounts()
{
    // Only the mark moves: the counts stay in the store until a load replaces it, and a save
    // before that would still write them.
    CountsAreInTheFile();
    SetUnsaved(false);
}

bool CZettelkramDoc::OnNewDocument()
{
    m_strPathName.clear();
    return true;
}

bool CZettelkramDoc::OnOpenDocument(const QString& strPath)
{
    QFile file(strPath);
    // The open is only a test, and the file closes when the function ends. On failure the old
    // document path stays.
    if (QFileInfo(strPath).isDir() || !file.open(QIODevice::ReadOnly)) {
        emit DocumentFileFailed(FailureText(strPath, false));
        return false;
    }
    m_strPathName = QFileInfo(strPath).absoluteFilePath();
    return true;
}

bool CZettelkramDoc::OnSaveDocument(const QString& strPath)
{
    QSaveFile file(strPath);
    // Nothing is written between open and commit, so the commit puts an empty file in place. Until
    // it succeeds, the old file and the document path stay as they were.
    if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
        emit DocumentFileFailed(FailureText(strPath, true));
        return false;
    }
    m_strPathName = QFileInfo(strPath).absoluteFilePath();
    return true;
}
