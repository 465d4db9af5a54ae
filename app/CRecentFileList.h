#pragma once

#include <QStringList>

// The recent documents of the File menu, newest first, kept in the settings
// section "Recent File List" as "File1" to "File4".
class CRecentFileList
{
public:
    explicit CRecentFileList(int nSize = 4);

    void Load();
    void Add(const QString& strPath);
    void Remove(int nIndex);

    const QStringList& Files() const { return m_files; }

private:
    void Save() const;

    int m_nSize;
    QStringList m_files;
};
