/*
 * Works out where the grammar file, its companions and the pictures lie, and makes the learner's
 * grammar file when there is none. The constructor settles once whether a portable folder is in
 * use; the path methods build on that choice and look at the disk afresh on each call. The
 * file-level strings override folders for the whole process, so they have to be set before
 * ForThisProcess builds an object, and IgnoreRelativeBaseFolders has to run before the user and
 * state folders are asked for.
 */
#include "CDataPaths.h"

#include "FilePath.h"
#include "GamePictureFiles.h"
#include "storage/FirstCopy.h"
#include "storage/SaveJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>

#ifndef ZK_DATA_FROM_PROGRAM
// Used when the build defines no other path; it is taken from the program's folder, not the
// working folder.
#define ZK_DATA_FROM_PROGRAM "../share/zettelkram/shipped"
#endif

namespace {

QString g_strUserFolderForTests;
QString g_strStateFolderForTests;
QString g_strNamedPortableFolder;

// An absolute strName is returned without strFolder. Steps such as ".." are removed from the text
// alone, without following links.
QString In(const QString& strFolder, const QString& strName)
{
    return QDir::cleanPath(QDir(strFolder).absoluteFilePath(strName));
}

bool IsFile(const QString& strPath)
{
    return QFileInfo(strPath).isFile();
}

} // namespace

CDataPaths::CDataPaths(const QString& strPortableFolder, const QString& strProgramFolder,
                       const QString& strUserFolder)
    : m_strProgramFolder(QDir(strProgramFolder).absolutePath())
    , m_strUserFolder(QDir(strUserFolder).absolutePath())
{
    // A named folder wins without a look at the disk, as it may not exist until CreateLearnerCopy
    // makes it. The test after it calls DataFolder, which needs m_strProgramFolder set already.
    if (!strPortableFolder.isEmpty())
        m_strPortableFolder = QDir::cleanPath(QDir(strPortableFolder).absolutePath());
    else if (IsFile(In(m_strProgramFolder, GrammarFileName())) && !QFileInfo(DataFolder()).isDir())
        m_strPortableFolder = m_strProgramFolder;
}

CDataPaths CDataPaths::ForThisProcess()
{
    // The program's folder comes from Qt, so the application object has to exist by now.
    return CDataPaths(g_strNamedPortableFolder, QCoreApplication::applicationDirPath(), UserFolder());
}

void CDataPaths::SetNamedPortableFolder(const QString& strFolder)
{
    g_strNamedPortableFolder = strFolder;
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

QString CDataPaths::StateFolder()
{
    if (!g_strStateFolderForTests.isEmpty())
        return g_strStateFolderForTests;
    // Qt has no name for it: the core finds it as the check tool does.
    return QDir::cleanPath(PathText(StateFolderFromEnvironment()));
}

void CDataPaths::SetStateFolderForTests(const QString& strFolder)
{
    g_strStateFolderForTests = strFolder;
}

void CDataPaths::IgnoreRelativeBaseFolders()
{
    for (const char* pszName : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
        // XDG_DATA_HOME=data would mean another folder in each working folder; once unset, the
        // default applies. An empty value is not absolute either and goes too.
        if (qEnvironmentVariableIsSet(pszName) && !QDir::isAbsolutePath(qEnvironmentVariable(pszName)))
            qunsetenv(pszName);
    }
}

QString CDataPaths::DataFolderFromProgram()
{
    return QStringLiteral(ZK_DATA_FROM_PROGRAM);
}

QString CDataPaths::DataFolder() const
{
    // With the default path, a program in /opt/zk/bin gets /opt/zk/share/zettelkram/shipped.
    return In(m_strProgramFolder, DataFolderFromProgram());
}

QString CDataPaths::GrammarFile() const
{
    return In(IsPortable() ? m_strPortableFolder : m_strUserFolder, GrammarFileName());
}

QString CDataPaths::ShippedGrammarFile() const
{
    return In(DataFolder(), GrammarFileName());
}

QString CDataPaths::ReadOnlyFile(const QString& strName) const
{
    if (IsPortable()) {
        const QString strHere = In(m_strPortableFolder, strName);
        if (IsFile(strHere))
            return strHere;
    }
    return In(DataFolder(), strName);
}

QString CDataPaths::PictureFolder() const
{
    if (IsPortable()) {
        for (const char* pszName : kGamePictureFiles) {
            // One picture is enough to choose the portable folder for all of them; the others are
            // not then looked up in the data folder.
            if (IsFile(In(m_strPortableFolder, QString::fromLatin1(pszName))))
                return m_strPortableFolder;
        }
    }
    return DataFolder();
}

QStringList CDataPaths::CompanionFiles(const QString& strName) const
{
    QStringList files;
    const QString strShipped = ReadOnlyFile(strName);
    // ReadOnlyFile may name a file that is not there, so the path is tested before it is listed.
    if (IsFile(strShipped))
        files << strShipped;
    // When the portable folder holds strName, this is the path ReadOnlyFile gave, and the
    // comparison below keeps it from being listed twice.
    const QString strOwn = In(QFileInfo(GrammarFile()).path(), strName);
    // Compared as real files: a link to the shipped file is not a second file.
    if (IsFile(strOwn)
        && (files.isEmpty()
            || QFileInfo(strOwn).canonicalFilePath() != QFileInfo(strShipped).canonicalFilePath()))
        files << strOwn;
    if (const QString strState = StateFolder(); !strState.isEmpty()) {
        const QString strInState = In(strState, strName);
        if (IsFile(strInState) && !files.contains(strInState))
            files << strInState;
    }
    return files;
}

CDataPaths::CopyResult CDataPaths::CreateLearnerCopy() const
{
    const QString strTarget = GrammarFile();
    // exists follows links and is false for one whose target is gone. Such a link, say to a drive
    // not mounted now, still counts as the learner's file, so no copy is made.
    if (QFileInfo::exists(strTarget) || QFileInfo(strTarget).isSymLink())
        return CopyResult::NotNeeded;
    QFile shipped(ShippedGrammarFile());
    if (!shipped.open(QIODevice::ReadOnly))
        return CopyResult::NoShippedFile;
    const QByteArray bytes = shipped.readAll();
    // readAll returns what it got before an error; without this test a cut-off file could become
    // the learner's copy.
    if (shipped.error() != QFileDevice::NoError)
        return CopyResult::Failed;

    if (!QDir().mkpath(QFileInfo(strTarget).absolutePath()))
        return CopyResult::Failed;
    // The test at the top may be out of date by now, so this call has the last word on whether the
    // file exists.
    switch (
        CreateFileOnce(FilePath(strTarget), {bytes.constData(), static_cast<std::size_t>(bytes.size())})) {
    case CreateFileResult::Created:
        break;
    case CreateFileResult::Exists:
        // Made meanwhile: it is the learner's and stays.
        return CopyResult::NotNeeded;
    case CreateFileResult::Failed:
        return CopyResult::Failed;
    }
    // The shipped file may be read-only (an installed package); the learner's
    // copy is theirs to write.
    QFile::setPermissions(strTarget,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
    return CopyResult::Created;
}

QString CDataPaths::CopyFailedMessage() const
{
    return QStringLiteral("Could not create your grammar file %1 as a copy of %2.")
        .arg(QDir::toNativeSeparators(GrammarFile()), QDir::toNativeSeparators(ShippedGrammarFile()));
}

QString CDataPaths::MissingDataFolderMessage() const
{
    // Only the folder is tested: if it is there without a grammar file, the message stays empty
    // and CreateLearnerCopy answers NoShippedFile.
    if (QFileInfo(DataFolder()).isDir())
        return {};
    return QStringLiteral(
               "Zettelkram's data folder %1 was not found, so your grammar file %2 could not be made "
               "from it. Installing Zettelkram again brings the folder back.")
        .arg(QDir::toNativeSeparators(DataFolder()), QDir::toNativeSeparators(GrammarFile()));
}
