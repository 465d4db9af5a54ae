/*
 * Holds the grammar store in memory and moves it to and from one file, whose path has to be set
 * first. A failed load shows its own message and GrammarLoaded follows only a successful one,
 * while a failed save is told only by the return value. The document path is separate from the
 * grammar path and is set only after an open or save succeeds.
 */
#include "CZettelkramDoc.h"

#include "MessageBoxes.h"
#include "grammar/GrammarFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>

namespace {

// The nearest of the file messages for an open that failed.
FileError Cause(const QString& strPath, bool bWrite)
{
    // The cause is worked out from the path as it is now, after the failure. The folder is checked
    // first, because without it the file is missing too.
    const QFileInfo info(strPath);
    if (!info.absoluteDir().exists())
        return FileError::BadPath;
    // When writing, a missing file is no error in itself, so the folder must have refused it.
    if (!info.exists())
        return bWrite ? FileError::AccessDenied : FileError::NotFound;
    if (info.isDir() || (bWrite ? !info.isWritable() : !info.isReadable()))
        return FileError::AccessDenied;
    return FileError::Generic;
}

std::filesystem::path FilePath(const QString& strPath)
{
    return std::filesystem::path(strPath.toStdU16String());
}

void Report(const QString& strPath, bool bWrite)
{
    const std::u16string text = FileErrorText(Cause(strPath, bWrite), strPath.toStdU16String());
    MessageBoxes().AppMessage(nullptr, QString::fromStdU16String(text));
}

} // namespace

void CZettelkramDoc::SetCompanions(ConfusableGroups confusable, Meanings meanings)
{
    m_confusable = std::move(confusable);
    m_meanings = std::move(meanings);
}

void CZettelkramDoc::SetGrammarFile(const QString& strPath)
{
    m_strGrammarFile = strPath;
}

bool CZettelkramDoc::LoadGrammarFile()
{
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    const FileError error = ::LoadGrammarFile(FilePath(m_strGrammarFile), m_vecGrammar);
    if (error != FileError::None) {
        // The store stays as it was. The full path tells the learner which
        // file it is.
        const QString strPath = QDir::toNativeSeparators(QFileInfo(m_strGrammarFile).absoluteFilePath());
        MessageBoxes().AppMessage(nullptr,
                                  QString::fromStdU16String(FileErrorText(error, strPath.toStdU16String())));
        return false;
    }
    emit GrammarLoaded();
    return true;
}

bool CZettelkramDoc::SaveGrammarFile()
{
    return static_cast<bool>(::SaveGrammarFile(FilePath(m_strGrammarFile), m_vecGrammar));
}

bool CZettelkramDoc::OnNewDocument()
{
    m_strPathName.clear();
    return true;
}

bool CZettelkramDoc::OnOpenDocument(const QString& strPath)
{
    QFile file(strPath);
    if (QFileInfo(strPath).isDir() || !file.open(QIODevice::ReadOnly)) {
        Report(strPath, false);
        return false;
    }
    // Made absolute so that a later change of working folder does not alter its meaning.
    m_strPathName = QFileInfo(strPath).absoluteFilePath();
    return true;
}

bool CZettelkramDoc::OnSaveDocument(const QString& strPath)
{
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly) || !file.commit()) {
        Report(strPath, true);
        return false;
    }
    m_strPathName = QFileInfo(strPath).absoluteFilePath();
    return true;
}
