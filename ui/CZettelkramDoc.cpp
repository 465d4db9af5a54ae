#include "CZettelkramDoc.h"

#include "MessageBoxes.h"
#include "grammar/GrammarFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The nearest of the file messages for an open that failed.
FileError Cause(const QString& strPath, bool bWrite)
{
    const QFileInfo info(strPath);
    if (!info.absoluteDir().exists())
        return FileError::BadPath;
    if (!info.exists())
        return bWrite ? FileError::AccessDenied : FileError::NotFound;
    if (info.isDir() || (bWrite ? !info.isWritable() : !info.isReadable()))
        return FileError::AccessDenied;
    return FileError::Generic;
}

void Report(const QString& strPath, bool bWrite)
{
    const std::u16string text = FileErrorText(Cause(strPath, bWrite), strPath.toStdU16String());
    MessageBoxes().AppMessage(nullptr, QString::fromStdU16String(text));
}

} // namespace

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
