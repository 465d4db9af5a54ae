#pragma once

#include "document/GamePictureFiles.h"
#include "quiz/IGameCanvas.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <array>

// The game's nine pictures and two fonts, prepared once per game window.
class CGamePictures
{
public:
    // A picture file with the key colour (255, 0, 255) made transparent and
    // every other pixel opaque, whatever alpha the file holds. A missing or
    // unreadable file gives an empty picture.
    static QImage LoadKeyed(const QString& strPath);

    // Loads the nine pictures from strFolder or, when none is given, from the
    // working folder if it holds them, else from the program's data folder.
    void LoadPictures(const QString& strFolder = QString());

    // "azuki_font" at 10 and 14 points for a screen of nDpiY dots per inch.
    void CreateFonts(int nDpiY);

    const QImage& Picture(GamePicture picture) const { return m_pictures[picture]; }
    const QFont& Font(GameFont font) const { return font == GameFont::Large ? m_fontLarge : m_fontSmall; }

private:
    std::array<QImage, kGamePictureCount> m_pictures;
    QFont m_fontSmall;
    QFont m_fontLarge;
};
