// xpm2png IN.xpm OUT.png: turns one of the game's XPM pictures into the PNG the
// game window loads. The game keys out exactly (255, 0, 255), so that colour has
// to arrive as opaque magenta: the picture is saved without an alpha channel, and
// a picture with transparent pixels is refused rather than flattened to black.
//
// xpm2png --icon SIZE IN.xpm OUT.png: an icon of SIZE x SIZE pixels for the
// desktop. The drawing keeps its transparency and is enlarged by the largest
// whole factor that fits, every pixel a sharp square, and centred.
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

int Icon(int nSize, const char* pszIn, const char* pszOut)
{
    QImage drawing;
    if (!drawing.load(QString::fromLocal8Bit(pszIn), "XPM")) {
        std::fprintf(stderr, "xpm2png: cannot read %s as XPM\n", pszIn);
        return 1;
    }
    const int nFactor = nSize / std::max(drawing.width(), drawing.height());
    if (nFactor < 1) {
        std::fprintf(stderr, "xpm2png: %s is larger than %d pixels\n", pszIn, nSize);
        return 1;
    }
    const QImage scaled =
        drawing.convertToFormat(QImage::Format_ARGB32)
            .scaled(drawing.size() * nFactor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage icon(nSize, nSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.drawImage((nSize - scaled.width()) / 2, (nSize - scaled.height()) / 2, scaled);
    }
    if (!icon.save(QString::fromLocal8Bit(pszOut), "PNG")) {
        std::fprintf(stderr, "xpm2png: cannot write %s\n", pszOut);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 5 && QByteArray(argv[1]) == "--icon") {
        const int nSize = std::atoi(argv[2]);
        if (nSize > 0)
            return Icon(nSize, argv[3], argv[4]);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpm2png IN.xpm OUT.png\n       xpm2png --icon SIZE IN.xpm OUT.png\n");
        return 1;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);

    QImage picture;
    if (!picture.load(in, "XPM")) {
        std::fprintf(stderr, "xpm2png: cannot read %s as XPM\n", argv[1]);
        return 1;
    }
    if (picture.hasAlphaChannel()) {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) != 255) {
                    std::fprintf(stderr,
                                 "xpm2png: %s has a transparent pixel at %d,%d; paint "
                                 "transparent parts #FF00FF instead of None\n",
                                 argv[1], x, y);
                    return 1;
                }
            }
        }
    }
    if (!picture.convertToFormat(QImage::Format_RGB888).save(out, "PNG")) {
        std::fprintf(stderr, "xpm2png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
