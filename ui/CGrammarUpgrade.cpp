#include "CGrammarUpgrade.h"

#include "CDataPaths.h"
#include "FilePath.h"
#include "MessageBoxes.h"
#include "Settings.h"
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
#include <QSaveFile>
#include <QTemporaryFile>

#include <filesystem>
#include <optional>
#include <string_view>

namespace {

QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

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

// Replaces the file in one step, never leaving half of it under its name.
bool WriteWhole(const QString& strPath, const QByteArray& bytes)
{
    QSaveFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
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

CGrammarUpgrade::Outcome CGrammarUpgrade::AtStartUp(const CDataPaths& paths, CDataPaths::CopyResult copy,
                                                    const QString& strStateFolder, bool bAskAgain)
{
    // A portable folder's file belongs to the folder, not to an install.
    if (paths.IsPortable())
        return Outcome::NothingNew;
    const CGrammarUpgrade upgrade(paths.GrammarFile(), paths.ShippedGrammarFile(), strStateFolder);
    if (copy == CDataPaths::CopyResult::Created) {
        upgrade.KeepBase();
        return Outcome::NothingNew;
    }
    if (copy != CDataPaths::CopyResult::NotNeeded)
        return Outcome::NothingNew;
    return upgrade.Offer(bAskAgain);
}

bool CGrammarUpgrade::KeepBase() const
{
    // The copy just made holds exactly the bytes it was made from.
    const std::optional<QByteArray> bytes = ReadRegularFile(m_strGrammarFile);
    return bytes && WriteBase(*bytes);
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

bool CGrammarUpgrade::WriteBase(const QByteArray& bytes) const
{
    const std::filesystem::path file = FilePath(m_strGrammarFile);
    if (WriteWhole(PathText(MergeBaseBeside(file)), bytes))
        return true;
    return !m_strStateFolder.isEmpty() && QDir().mkpath(m_strStateFolder)
        && WriteWhole(PathText(MergeBaseIn(FilePath(m_strStateFolder), file)), bytes);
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

CGrammarUpgrade::Outcome CGrammarUpgrade::Offer(bool bAskAgain) const
{
    const std::optional<QByteArray> shippedBytes = ReadRegularFile(m_strShippedFile);
    if (!shippedBytes)
        return Outcome::NothingNew;
    const QString strBase = BaseFile();
    const std::optional<QByteArray> baseBytes = ReadRegularFile(strBase);
    if (baseBytes == shippedBytes)
        return Outcome::NothingNew;
    const QString strChecksum = Checksum(*shippedBytes);
    if (!bAskAgain && Settings::Get(Settings::kDeclinedGrammar) == strChecksum)
        return Outcome::Declined;

    // A rewrite cut short is put right by the load that follows; the file
    // is not merged before that.
    const std::filesystem::path file = FilePath(m_strGrammarFile);
    if (FindSaveJournal(file, FilePath(m_strStateFolder)))
        return Outcome::NoChange;
    const std::optional<QByteArray> learnerBytes = ReadRegularFile(m_strGrammarFile);
    if (!learnerBytes)
        return Outcome::NoChange;
    // A copy with no entries (UTF-8 text, another kind of file) is not
    // written over; nor is anything merged from a shipped file without any.
    const GrammarStore learner = Parse(*learnerBytes);
    const GrammarStore shipped = Parse(*shippedBytes);
    if (EntryCount(learner) == 0 || EntryCount(shipped) == 0)
        return Outcome::NoChange;

    const std::filesystem::path data = FilePath(QFileInfo(m_strShippedFile).absolutePath());
    const GrammarMergeResult merge =
        MergeGrammar(baseBytes ? Parse(*baseBytes) : GrammarStore(), learner, shipped,
                     ReadRenames({data / "renames.tsv"}), ReadShippedHistory(data / "history.tsv"));
    if (!merge.Changes()) {
        // The copy holds all this shipped file brings: it is the base from
        // now on.
        WriteBase(*shippedBytes);
        return Outcome::NoChange;
    }

    const QString strCopy = PreUpgradeCopy(QCoreApplication::applicationVersion());
    const bool bInStateFolder =
        QFileInfo(strCopy).absolutePath() != QFileInfo(m_strGrammarFile).absolutePath();
    if (!MessageBoxes().AskYesNo(nullptr, QuestionText(merge.counts, strCopy, bInStateFolder),
                                 QStringLiteral("Zettelkram"))) {
        Settings::WriteString(QString::fromLatin1(Settings::kDeclinedGrammar.pszSection),
                              QString::fromLatin1(Settings::kDeclinedGrammar.pszEntry), strChecksum);
        return Outcome::Declined;
    }

    // The copy from before the first upgrade to this version is the one to
    // go back to: an existing one stays as it is.
    if (bInStateFolder)
        QDir().mkpath(m_strStateFolder);
    const CreateFileResult kept = CreateFileOnce(
        FilePath(strCopy),
        std::string_view(learnerBytes->constData(), static_cast<std::size_t>(learnerBytes->size())));
    if (kept == CreateFileResult::Failed) {
        MessageBoxes().AppMessage(nullptr,
                                  QStringLiteral("Your grammar file %1 was not updated: the copy %2 of it "
                                                 "could not be made.")
                                      .arg(Native(m_strGrammarFile), Native(strCopy)));
        return Outcome::Failed;
    }
    const GrammarSaveResult saved = SaveGrammarFile(file, merge.store, FilePath(m_strStateFolder));
    if (!saved) {
        MessageBoxes().AppMessage(
            nullptr,
            QStringLiteral("Your grammar file %1 was not updated: %2.")
                .arg(Native(m_strGrammarFile), QString::fromStdU16String(SaveFailureText(saved.failure))));
        return Outcome::Failed;
    }
    WriteBase(*shippedBytes);
    Settings::Remove(QString::fromLatin1(Settings::kDeclinedGrammar.pszSection),
                     QString::fromLatin1(Settings::kDeclinedGrammar.pszEntry));
    return Outcome::Upgraded;
}
