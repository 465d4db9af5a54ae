// xpm2ico OUT.ico IN.xpm...: the Windows program icon from our pixel art, one
// image per drawing at its own size, stored as PNG (as Windows reads icons
// since Vista) so that transparent pixels stay transparent.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdio>

namespace {

void AppendLittleEndian(QByteArray& out, quint32 value, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: xpm2ico OUT.ico IN.xpm...\n");
        return 1;
    }
    QList<QByteArray> pngs;
    QList<QSize> sizes;
    for (int i = 2; i < argc; ++i) {
        QImage picture;
        if (!picture.load(QString::fromLocal8Bit(argv[i]), "XPM") || picture.width() > 256
            || picture.height() > 256) {
            std::fprintf(stderr, "xpm2ico: cannot read %s as an XPM picture of at most 256 x 256\n", argv[i]);
            return 1;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
            std::fprintf(stderr, "xpm2ico: cannot encode %s\n", argv[i]);
            return 1;
        }
        pngs.append(png);
        sizes.append(picture.size());
    }

    // The icon directory, one 16-byte entry per image, then the images.
    QByteArray ico;
    AppendLittleEndian(ico, 0, 2);
    AppendLittleEndian(ico, 1, 2); // an icon, not a cursor
    AppendLittleEndian(ico, static_cast<quint32>(pngs.size()), 2);
    quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        // A width or height of 256 is written as 0.
        AppendLittleEndian(ico, static_cast<quint32>(sizes[i].width() & 0xFF), 1);
        AppendLittleEndian(ico, static_cast<quint32>(sizes[i].height() & 0xFF), 1);
        AppendLittleEndian(ico, 0, 1); // no palette
        AppendLittleEndian(ico, 0, 1);
        AppendLittleEndian(ico, 1, 2); // colour planes
        AppendLittleEndian(ico, 32, 2); // bits per pixel
        AppendLittleEndian(ico, static_cast<quint32>(pngs[i].size()), 4);
        AppendLittleEndian(ico, offset, 4);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        ico.append(png);

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size() || !out.flush()) {
        std::fprintf(stderr, "xpm2ico: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
