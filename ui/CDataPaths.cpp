#include "CDataPaths.h"

#include "GamePictureFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#ifndef ZK_DATA_FROM_PROGRAM
#define ZK_DATA_FROM_PROGRAM "../share/zettelkram"
#endif

namespace {

QString g_strUserFolderForTests;

QString In(const QString& strFolder, const QString& strName)
{
    // An absolute strName replaces strFolder altogether. The ".." parts are resolved as text only,
    // without following links on the disk.
    return QDir::cleanPath(QDir(strFolder).absoluteFilePath(strName));
}

bool IsFile(const QString& strPath)
{
    return QFileInfo(strPath).isFile();
}

} // namespace

CDataPaths::CDataPaths(const QString& strWorkingFolder, const QString& strProgramFolder,
                       const QString& strUserFolder)
    : m_strWorkingFolder(QDir(strWorkingFolder).absolutePath())
    , m_strProgramFolder(QDir(strProgramFolder).absolutePath())
    , m_strUserFolder(QDir(strUserFolder).absolutePath())
{
}

CDataPaths CDataPaths::ForThisProcess()
{
    return CDataPaths(QDir::currentPath(), QCoreApplication::applicationDirPath(), UserFolder());
}

QString CDataPaths::UserFolder()
{
    if (!g_strUserFolderForTests.isEmpty())
        return g_strUserFolderForTests;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // %APPDATA%\Zettelkram; ~/Library/Application Support/Zettelkram.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#else
    // $XDG_DATA_HOME or ~/.local/share, with the program's lower-case name.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/zettelkram");
#endif
}

void CDataPaths::SetUserFolderForTests(const QString& strFolder)
{
    g_strUserFolderForTests = strFolder;
}

QString CDataPaths::DataFolderFromProgram()
{
    return QStringLiteral(ZK_DATA_FROM_PROGRAM);
}

QString CDataPaths::DataFolder() const
{
    // With the default setting a program in /opt/zk/bin gets /opt/zk/share/zettelkram/shipped,
    // whether or not that folder exists.
    return In(m_strProgramFolder, DataFolderFromProgram());
}

bool CDataPaths::IsPortable() const
{
    return IsFile(In(m_strWorkingFolder, GrammarFileName()));
}

QString CDataPaths::GrammarFile() const
{
    return In(IsPortable() ? m_strWorkingFolder : m_strUserFolder, GrammarFileName());
}

QString CDataPaths::ShippedGrammarFile() const
{
    return In(DataFolder(), GrammarFileName());
}

QString CDataPaths::ReadOnlyFile(const QString& strName) const
{
    const QString strHere = In(m_strWorkingFolder, strName);
    return IsFile(strHere) ? strHere : In(DataFolder(), strName);
}

QString CDataPaths::PictureFolder() const
{
    for (const char* pszName : kGamePictureFiles) {
        if (IsFile(In(m_strWorkingFolder, QString::fromLatin1(pszName))))
            return m_strWorkingFolder;
    }
    return DataFolder();
}

QStringList CDataPaths::CompanionFiles(const QString& strName) const
{
    QStringList files;
    const QString strShipped = ReadOnlyFile(strName);
    if (IsFile(strShipped))
        files << strShipped;
    // With a portable folder that has the file, both paths are the same one and the list gets a
    // single entry.
    const QString strOwn = In(QFileInfo(GrammarFile()).path(), strName);
    // Compared as real files: a link to the shipped file is not a second file.
    if (IsFile(strOwn)
        && (files.isEmpty()
            || QFileInfo(strOwn).canonicalFilePath() != QFileInfo(strShipped).canonicalFilePath()))
        files << strOwn;
    return files;
}

namespace {

// The copy reaches the disk before it takes its name, so that a crash at the
// first start cannot leave an empty learner's file that is never made again.
bool SyncToDisk(QFile& file)
{
#ifdef _WIN32
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace

CDataPaths::CopyResult CDataPaths::CreateLearnerCopy() const
{
    const QString strTarget = GrammarFile();
    if (IsPortable() || QFileInfo::exists(strTarget) || QFileInfo(strTarget).isSymLink())
        return CopyResult::NotNeeded;
    QFile shipped(ShippedGrammarFile());
    if (!shipped.open(QIODevice::ReadOnly))
        return CopyResult::NoShippedFile;
    const QByteArray bytes = shipped.readAll();
    if (shipped.error() != QFileDevice::NoError)
        return CopyResult::Failed;

    if (!QDir().mkpath(m_strUserFolder))
        return CopyResult::Failed;
    QTemporaryFile copy(In(m_strUserFolder, GrammarFileName() + QStringLiteral(".XXXXXX")));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush() || !SyncToDisk(copy))
        return CopyResult::Failed;
    // The shipped file may be read-only (an installed package); the learner's
    // copy is theirs to write.
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    // QTemporaryFile::rename never replaces an existing file; when one
    // appeared meanwhile, it is the learner's and stays.
    if (!copy.rename(strTarget))
        return QFileInfo::exists(strTarget) ? CopyResult::NotNeeded : CopyResult::Failed;
    // Under its new name the file is no longer temporary.
    copy.setAutoRemove(false);
    return CopyResult::Created;
}

QString CDataPaths::CopyFailedMessage() const
{
    // Both names go into one arg() call, so a "%2" inside a folder's name is not taken for a
    // placeholder.
    return QStringLiteral("Could not create your grammar file %1 as a copy of %2.")
        .arg(QDir::toNativeSeparators(GrammarFile()), QDir::toNativeSeparators(ShippedGrammarFile()));
}

QStringList CompanionFiles(const QString& strName)
{
    return CDataPaths::ForThisProcess().CompanionFiles(strName);
}
