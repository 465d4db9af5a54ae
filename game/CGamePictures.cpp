#include "CGamePictures.h"

#include "app/CDataPaths.h"
#include "app/PointFont.h"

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
    const auto load = [&](const char* pszName) {
        return LoadKeyed(QDir(strFrom).filePath(QString::fromLatin1(pszName)));
    };
    m_imgCastle = load("GameCastle.png");
    m_imgWaterfall = load("GameWaterfall.png");
    m_imgButtonN = load("GameButtonN.png");
    m_imgButtonS = load("GameButtonS.png");
    m_imgPipe = load("GamePipe.png");
    m_imgMario = load("GameMario.png");
    m_imgKupa = load("GameKupa.png");
    m_imgFlagBar = load("GameFlagBar.png");
    m_imgFlag = load("GameFlag.png");
}

void CGamePictures::CreateFonts(int nDpiY)
{
    m_fontSmall = PointFont(QStringLiteral("azuki_font"), nDpiY, 100);
    m_fontLarge = PointFont(QStringLiteral("azuki_font"), nDpiY, 140);
}
