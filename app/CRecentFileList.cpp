/*
 * Keeps distinct absolute paths in memory, newest first, and writes them back to the settings
 * after each change.
 */
#include "CRecentFileList.h"

#include "document/Settings.h"

#include <QFileInfo>

CRecentFileList::CRecentFileList(int nSize) : m_nSize(nSize)
{
}

void CRecentFileList::Load()
{
    m_files.clear();
    for (int i = 0; i < m_nSize; ++i) {
        const QString strPath = Settings::GetRecentFile(i);
        if (!strPath.isEmpty() && !m_files.contains(strPath))
            m_files.append(strPath);
    }
}

void CRecentFileList::Add(const QString& strPath)
{
    const QString strFull = QFileInfo(strPath).absoluteFilePath();
    // Taking the path out first moves a reopened file to the front instead of listing it twice.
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
    // Slots past the list's end are written empty, so a removed path cannot return at the next
    // Load.
    for (int i = 0; i < m_nSize; ++i)
        Settings::WriteRecentFile(i, i < m_files.size() ? m_files[i] : QString());
}
