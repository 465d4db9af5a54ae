#pragma once

#include "ui/PointFont.h"

#include <QString>

// Makes the display face "azuki_font" available: copies azuki.ttf from the
// program's folder into the user's font folder when no copy is there, and
// registers that copy for this process unless the system lists the face
// already.
class CFontInstaller
{
public:
    enum class Result
    {
        Registered,
        CopyFailed,
        RegisterFailed,
    };

    static QString FileName() { return QStringLiteral("azuki.ttf"); }
    static QString Family() { return DisplayFontFamily(); }

    // azuki.ttf in `strFolder`; a folder that already ends with a separator
    // (a root such as "/" or "C:\") takes the name directly.
    static QString PathIn(const QString& strFolder);

    // The messages of the two failures; empty for Registered.
    static QString MessageFor(Result result);

    Result Install(const QString& strSource, const QString& strTarget);

    // Drops this process's registration. While the system's font
    // configuration does not list the face by itself yet (the copy was made
    // in this run and the configuration has not rescanned its folders), the
    // registration is what makes the face visible, so it stays: learners
    // must see the azuki face for the rest of the run.
    void Remove();

    // The registration's id, -1 when there is none.
    int FontId() const { return m_nFontId; }

private:
    int m_nFontId = -1;
    bool m_bSystemHasFace = false;
};
