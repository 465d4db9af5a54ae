// xpm2png IN.xpm OUT.png: turns one of the game's XPM pictures into the PNG the
// game window loads. The game keys out exactly (255, 0, 255), so that colour has
// to arrive as opaque magenta: the picture is saved without an alpha channel, and
// a picture with transparent pixels is refused rather than flattened to black.
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpm2png IN.xpm OUT.png\n");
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
