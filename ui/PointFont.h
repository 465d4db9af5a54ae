#pragma once

#include <QFont>
#include <QString>

#include <algorithm>

// Pixel height of a font of nTenths tenths of a point on a screen of nDpiY
// dots per inch, rounded as the platform's MulDiv rounds: 13 and 19 pixels
// for 10 and 14 points at 96 dpi.
inline int PixelHeight(int nDpiY, int nTenths)
{
    return (nDpiY * nTenths + 360) / 720;
}

// The program's display face. The font installer makes it available at
// start-up; the panel and the game draw their texts with it.
inline QString DisplayFontFamily()
{
    return QStringLiteral("azuki_font");
}

// A font of the face and size with every other attribute at its default, as
// the panel and the game make theirs.
inline QFont PointFont(const QString& strFamily, int nDpiY, int nTenths)
{
    QFont font(strFamily);
    font.setPixelSize(std::max(1, PixelHeight(nDpiY, nTenths)));
    return font;
}

// The display face at nTenths tenths of a point.
inline QFont DisplayFont(int nDpiY, int nTenths)
{
    return PointFont(DisplayFontFamily(), nDpiY, nTenths);
}
