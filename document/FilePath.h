#pragma once

#include <QString>

#include <filesystem>

// The file name the core's file functions take, from Qt's text of it: UTF-16
// on every system, so that no name is lost to a narrow code page.
inline std::filesystem::path FilePath(const QString& strPath)
{
    return std::filesystem::path(strPath.toStdU16String());
}

// Qt's text of a file name the core gives back; the inverse of FilePath.
inline QString PathText(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}
