#include "CRecentFileList.h"

#include "ui/Settings.h"

#include <QFileInfo>

namespace {

const QString kSection = QString::fromLatin1(Settings::kRecentFileSection);

QString Entry(int nIndex)
{
    return QStringLiteral("File%1").arg(nIndex + 1);
}

} // namespace

CRecentFileList::CRecentFileList(int nSize) : m_nSize(nSize)
{
}

void CRecentFileList::Load()
{
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const QString strPath = Settings::GetString(kSection, Entry(i), QString());
        if (!strPath.isEmpty() && !m_files.contains(strPath))
            m_files.append(strPath);
    }
}

void CRecentFileList::Add(const QString& strPath)
{
    const QString strFull = QFileInfo(strPath).absoluteFilePath();
    m_files.removeAll(strFull);
    m_files.prepend(strFull);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
    Save();
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_files.size())
        return;
    m_files.removeAt(nIndex);
    Save();
}

void CRecentFileList::Save() const
{
    for (int i = 0; i < m_nSize; ++i) {
        if (i < m_files.size())
            Settings::WriteString(kSection, Entry(i), m_files[i]);
        else
            Settings::Remove(kSection, Entry(i));
    }
}
