#include "CGrammarUpgrade.h"

#include "CDataPaths.h"
#include "FilePath.h"
#include "Settings.h"
#include "grammar/CompanionNames.h"
#include "grammar/GrammarFile.h"
#include "grammar/Renames.h"
#include "grammar/ShippedHistory.h"
#include "storage/FirstCopy.h"
#include "storage/GrammarSave.h"
#include "storage/SaveJournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <optional>
#include <string_view>

namespace {

// The whole file; nullopt when it is missing, not a regular file (a FIFO
// would hold the start) or cannot be read.
std::optional<QByteArray> ReadRegularFile(const QString& strPath)
{
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile())
        return std::nullopt;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

GrammarStore Parse(const QByteArray& bytes)
{
    return ParseGrammarBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Which shipped file the learner said no to: its contents, not its date.
QString Checksum(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Whether the base holds the shipped file: as it was copied, or as the
// save writes it.
bool IsBaseOf(const std::optional<QByteArray>& base, const QByteArray& shipped)
{
    if (!base)
        return false;
    if (*base == shipped)
        return true;
    const std::string written = SerializeGrammar(Parse(shipped));
    return std::string_view(base->constData(), static_cast<std::size_t>(base->size())) == written;
}

QString Native(const QString& strPath)
{
    return QDir::toNativeSeparators(strPath);
}

} // namespace

CGrammarUpgrade::CGrammarUpgrade(const QString& strGrammarFile, const QString& strShippedFile,
                                 const QString& strStateFolder)
    : m_strGrammarFile(strGrammarFile)
    , m_strShippedFile(strShippedFile)
    , m_strStateFolder(strStateFolder)
{
}

CGrammarUpgrade CGrammarUpgrade::AtStartUp(const CDataPaths& paths, CDataPaths::CopyResult copy,
                                           const QString& strStateFolder, bool bAskAgain)
{
    CGrammarUpgrade upgrade(paths.GrammarFile(), paths.ShippedGrammarFile(), strStateFolder);
    // A portable folder's file belongs to the folder, not to an install.
    if (paths.IsPortable())
        return upgrade;
    if (copy == CDataPaths::CopyResult::Created) {
        upgrade.KeepBase();
        return upgrade;
    }
    if (copy == CDataPaths::CopyResult::NotNeeded)
        upgrade.Prepare(bAskAgain);
    return upgrade;
}

bool CGrammarUpgrade::KeepBase() const
{
    // The copy just made holds exactly the file it was made from.
    const std::optional<QByteArray> bytes = ReadRegularFile(m_strGrammarFile);
    return bytes && WriteBase(Parse(*bytes));
}

QString CGrammarUpgrade::BaseFile() const
{
    const std::filesystem::path file = FilePath(m_strGrammarFile);
    const QString strBeside = PathText(MergeBaseBeside(file));
    if (QFileInfo(strBeside).isFile())
        return strBeside;
    if (!m_strStateFolder.isEmpty()) {
        const QString strInState = PathText(MergeBaseIn(FilePath(m_strStateFolder), file));
        if (QFileInfo(strInState).isFile())
            return strInState;
    }
    return {};
}

QString CGrammarUpgrade::PreUpgradeCopy(const QString& strVersion) const
{
    const std::filesystem::path name =
        PreUpgradeCopyName(FilePath(m_strGrammarFile), strVersion.toStdString());
    const QString strFolder = FolderTakesNewFiles() || m_strStateFolder.isEmpty()
        ? QFileInfo(m_strGrammarFile).absolutePath()
        : m_strStateFolder;
    return QDir(strFolder).absoluteFilePath(PathText(name));
}

bool CGrammarUpgrade::FolderTakesNewFiles() const
{
    // Only a file made there tells: permissions say nothing of a read-only
    // mount or a synced folder's rules.
    QTemporaryFile probe(QFileInfo(m_strGrammarFile).absolutePath() + QStringLiteral("/.zettelkram-XXXXXX"));
    return probe.open();
}

bool CGrammarUpgrade::WriteBase(const GrammarStore& store) const
{
    // Written as the grammar file is saved. A file with no entries makes no
    // base: nothing is merged from it.
    if (EntryCount(store) == 0)
        return false;
    const std::filesystem::path file = FilePath(m_strGrammarFile);
    std::filesystem::path base = MergeBaseBeside(file);
    GrammarSaveResult saved = ::SaveGrammarFile(base, store);
    if (saved)
        return true;
    if (!m_strStateFolder.isEmpty()) {
        base = MergeBaseIn(FilePath(m_strStateFolder), file);
        if (QDir().mkpath(m_strStateFolder) && (saved = ::SaveGrammarFile(base, store)))
            return true;
    }
    // A start writes the base once at most, so this is told once a run. The
    // next start writes it again: an update already done merges into nothing.
    m_strBaseFailure = QStringLiteral("The shipped grammar file that %1 was made or last updated from could "
                                      "not be kept as %2 (%3). Zettelkram tries again at the next start.")
                           .arg(Native(m_strGrammarFile), Native(PathText(base)),
                                QString::fromStdU16String(SaveFailureText(saved.failure)));
    return false;
}

QString CGrammarUpgrade::QuestionText(const MergeCounts& counts, const QString& strCopy, bool bInStateFolder)
{
    QStringList parts;
    const auto add = [&parts](int n, const char* pszOne, const char* pszMany) {
        if (n > 0)
            parts << QString::fromLatin1(n == 1 ? pszOne : pszMany).arg(n);
    };
    add(counts.nNewPatterns, "%1 new pattern", "%1 new patterns");
    add(counts.nNewExamples, "%1 improved example sentence", "%1 improved example sentences");
    add(counts.nNewLevels, "%1 corrected level", "%1 corrected levels");
    add(counts.nRenamed, "%1 renamed pattern", "%1 renamed patterns");
    add(counts.nMerged, "%1 variant merged into its pattern", "%1 variants merged into their patterns");
    QString strBrings = parts.takeLast();
    if (!parts.isEmpty())
        strBrings = parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + strBrings;
    return QStringLiteral(
               "This version brings %1. Your counts and your own changes are kept; your current file is "
               "kept as %2%3. Update your grammar file?")
        .arg(strBrings, Native(strCopy),
             bInStateFolder ? QStringLiteral(" (its own folder takes no new files)") : QString());
}

CGrammarUpgrade::Outcome CGrammarUpgrade::Prepare(bool bAskAgain)
{
    m_outcome = Outcome::NothingNew;
    const std::optional<QByteArray> shippedBytes = ReadRegularFile(m_strShippedFile);
    if (!shippedBytes)
        return m_outcome;
    const std::optional<QByteArray> baseBytes = ReadRegularFile(BaseFile());
    if (IsBaseOf(baseBytes, *shippedBytes))
        return m_outcome;
    m_strChecksum = Checksum(*shippedBytes);
    if (!bAskAgain && Settings::Get(Settings::kDeclinedGrammar) == m_strChecksum)
        return m_outcome = Outcome::Declined;

    m_outcome = Outcome::NoChange;
    // A rewrite cut short is put right by the load that follows; the file
    // is not merged before that.
    const std::filesystem::path file = FilePath(m_strGrammarFile);
    if (FindSaveJournal(file, FilePath(m_strStateFolder)))
        return m_outcome;
    std::optional<QByteArray> learnerBytes = ReadRegularFile(m_strGrammarFile);
    if (!learnerBytes)
        return m_outcome;
    // A copy with no entries (UTF-8 text, another kind of file) is not
    // written over; nor is anything merged from a shipped file without any.
    const GrammarStore learner = Parse(*learnerBytes);
    m_shipped = Parse(*shippedBytes);
    if (EntryCount(learner) == 0 || EntryCount(m_shipped) == 0)
        return m_outcome;

    const std::filesystem::path data = FilePath(QFileInfo(m_strShippedFile).absolutePath());
    m_merge =
        MergeGrammar(baseBytes ? Parse(*baseBytes) : GrammarStore(), learner, m_shipped,
                     ReadMergeCompanions(data / CompanionNames::kRenames, data / CompanionNames::kHistory));
    // Without its renames or its history the merge would guess: a renamed
    // pattern taken for a new one, an improved sentence for the learner's
    // own. Nothing is merged, nothing remembered: the next start asks again.
    if (!m_merge.vecUnread.empty()) {
        QStringList unread;
        for (const MergeUnreadFile& unreadFile : m_merge.vecUnread)
            unread << QString::fromStdU16String(
                MergeUnreadText(unreadFile, Native(PathText(unreadFile.path)).toStdU16String()));
        m_strUnread =
            QStringLiteral("This version's grammar file cannot be brought into %1: %2. Your grammar "
                           "file stays as it is; Zettelkram offers the update again at the next start.")
                .arg(Native(m_strGrammarFile), unread.join(QStringLiteral("; ")));
        return m_outcome;
    }
    if (!m_merge.Changes()) {
        // The copy holds all this shipped file brings: it is the base from
        // now on.
        WriteBase(m_shipped);
        return m_outcome;
    }

    m_learnerBytes = std::move(*learnerBytes);
    m_strCopy = PreUpgradeCopy(QCoreApplication::applicationVersion());
    m_bCopyInStateFolder = QFileInfo(m_strCopy).absolutePath() != QFileInfo(m_strGrammarFile).absolutePath();
    return m_outcome = Outcome::Offered;
}

QString CGrammarUpgrade::Question() const
{
    return QuestionText(m_merge.counts, m_strCopy, m_bCopyInStateFolder);
}

CGrammarUpgrade::Outcome CGrammarUpgrade::Decline()
{
    if (m_outcome != Outcome::Offered)
        return m_outcome;
    Settings::Write(Settings::kDeclinedGrammar, m_strChecksum);
    return m_outcome = Outcome::Declined;
}

CGrammarUpgrade::Outcome CGrammarUpgrade::Accept()
{
    if (m_outcome != Outcome::Offered)
        return m_outcome;
    // The copy from before the first upgrade to this version is the one to
    // go back to: an existing one stays as it is.
    if (m_bCopyInStateFolder)
        QDir().mkpath(m_strStateFolder);
    const CreateFileResult kept = CreateFileOnce(
        FilePath(m_strCopy),
        std::string_view(m_learnerBytes.constData(), static_cast<std::size_t>(m_learnerBytes.size())));
    if (kept == CreateFileResult::Failed) {
        m_strFailure =
            QStringLiteral("Your grammar file %1 was not updated: the copy %2 of it could not be made.")
                .arg(Native(m_strGrammarFile), Native(m_strCopy));
        return m_outcome = Outcome::Failed;
    }
    const GrammarSaveResult saved =
        ::SaveGrammarFile(FilePath(m_strGrammarFile), m_merge.store, FilePath(m_strStateFolder));
    if (!saved) {
        m_strFailure =
            QStringLiteral("Your grammar file %1 was not updated: %2.")
                .arg(Native(m_strGrammarFile), QString::fromStdU16String(SaveFailureText(saved.failure)));
        return m_outcome = Outcome::Failed;
    }
    WriteBase(m_shipped);
    Settings::Remove(Settings::kDeclinedGrammar);
    return m_outcome = Outcome::Upgraded;
}
