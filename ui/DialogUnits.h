#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

// A rectangle of a dialog template in dialog units, in pixels of the dialog's
// font: x by a quarter of the average character width, y by an eighth of the
// line height. The average width is measured over the Latin letters, rounded,
// as the dialog manager does.
inline QRect MapDialogRect(const QFont& font, int x, int y, int cx, int cy)
{
    const QFontMetrics fm(font);
    const int nLetters =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int nAvgWidth = (nLetters / 26 + 1) / 2;
    const int nHeight = fm.height();
    const auto mapX = [&](int v) { return v * nAvgWidth / 4; };
    const auto mapY = [&](int v) { return v * nHeight / 8; };
    return QRect(mapX(x), mapY(y), mapX(x + cx) - mapX(x), mapY(y + cy) - mapY(y));
}
