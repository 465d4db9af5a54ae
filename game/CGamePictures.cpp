/*
 * Turns picture files into images ready for painting, with one fixed colour as the see-through
 * part, and keeps them beside two fonts sized for the screen. LoadPictures sends its files through
 * the static LoadKeyed; CreateFonts shares nothing with it, so the two may run in either order.
 */
#include "CGamePictures.h"

#include "ui/CDataPaths.h"
#include "ui/GamePictureFiles.h"
#include "ui/PointFont.h"

#include <QDir>

QImage CGamePictures::LoadKeyed(const QString& strPath)
{
    QImage image(strPath);
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The file's alpha is masked off before the comparison, so 0x80FF00FF still matches
            // the key and becomes 0, while 0x80102030 becomes 0xFF102030.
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
    const auto load = [&](GamePicture picture) {
        return LoadKeyed(QDir(strFrom).filePath(QString::fromLatin1(kGamePictureFiles[picture])));
    };
    m_imgCastle = load(kCastle);
    m_imgWaterfall = load(kWaterfall);
    m_imgButtonN = load(kButtonN);
    m_imgButtonS = load(kButtonS);
    m_imgPipe = load(kPipe);
    m_imgMario = load(kMario);
    m_imgKupa = load(kKupa);
    m_imgFlagBar = load(kFlagBar);
    m_imgFlag = load(kFlag);
}

void CGamePictures::CreateFonts(int nDpiY)
{
    m_fontSmall = DisplayFont(nDpiY, 100);
    m_fontLarge = DisplayFont(nDpiY, 140);
}
