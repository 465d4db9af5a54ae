/*
 * Loads the game's pictures, turning pure magenta transparent, and builds the two text fonts
 * before any frame is drawn.
 */
#include "CGamePictures.h"

#include "document/CDataPaths.h"
#include "ui/PointFont.h"

#include <QDir>

QImage CGamePictures::LoadKeyed(const QString& strPath)
{
    QImage image(strPath);
    // A missing or unreadable file leaves a null image in its slot.
    if (image.isNull())
        return {};
    // The QRgb cast below needs 32-bit pixels.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The file's own alpha is dropped: 0x80FF00FF becomes 0, 0x80102030 becomes
            // 0xFF102030.
            const QRgb rgb = pLine[x] & 0x00FFFFFFu;
            pLine[x] = rgb == 0x00FF00FFu ? 0u : (rgb | 0xFF000000u);
        }
    }
    // Premultiplied is what the painter blends fastest.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void CGamePictures::LoadPictures(const QString& strFolder)
{
    const QString strFrom = strFolder.isEmpty() ? CDataPaths::ForThisProcess().PictureFolder() : strFolder;
    for (int n = 0; n < kGamePictureCount; ++n)
        m_pictures[n] = LoadKeyed(QDir(strFrom).filePath(QString::fromLatin1(kGamePictureFiles[n])));
}

// The window calls this once, in its constructor, with 96 when it has no screen.
void CGamePictures::CreateFonts(int nDpiY)
{
    m_fontSmall = DisplayFont(nDpiY, 100);
    m_fontLarge = DisplayFont(nDpiY, 140);
}
