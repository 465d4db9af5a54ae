#include "CGameCanvas.h"

#include "CGamePictures.h"
#include "quiz/GameScreen.h"

#include <QPainter>

namespace {

const QColor kPlayField(175, 245, 200);
const QColor kSidePanel(247, 140, 140);

// Draws frame nFrame (nFrameWidth x nFrameHeight) of a sheet into a square of
// the sheet's height at (x, y), then moves the sheet's counter on.
void DrawSheet(QPainter& dc, const QImage& imgSheet, int& nFrame, int nFrames, int nFrameWidth,
               int nFrameHeight, int x, int y)
{
    const int nSide = imgSheet.height();
    dc.drawImage(QRect(x, y, nSide, nSide), imgSheet,
                 QRect(nFrameWidth * nFrame, 0, nFrameWidth, nFrameHeight));
    nFrame += 1;
    if (nFrame == nFrames)
        nFrame = 0;
}

// The frame each sheet shows when it is drawn next; they live as long as the
// process, across games and game windows.
int g_nMarioFrame = 0;
int g_nKupaFrame = 0;
int g_nFlagFrame = 0;

} // namespace

int CGameCanvas::FlagFrameForTests()
{
    return g_nFlagFrame;
}

CGameCanvas::CGameCanvas(const CGamePictures& pictures, QPainter& dc) : m_pictures(pictures), m_dc(dc)
{
}

void CGameCanvas::DrawBackground(int nLifeShown, int nFlagRise)
{
    m_dc.fillRect(QRect(QPoint(12, 15), QPoint(611, 559)), kPlayField);
    m_dc.fillRect(QRect(QPoint(620, 15), QPoint(764, 564)), kSidePanel);

    const QImage& imgCastle = m_pictures.Picture(kCastle);
    const int nCut = CastleCut(nLifeShown, imgCastle.height());
    const int nRows = imgCastle.height() - nCut;
    if (nRows > 0)
        m_dc.drawImage(QPoint(240, 330 + nCut), imgCastle, QRect(0, nCut, imgCastle.width(), nRows));

    m_dc.drawImage(QPoint(450, 335), m_pictures.Picture(kFlagBar));
    DrawFlag(471 - nFlagRise);
    m_dc.drawImage(QPoint(12, 495), m_pictures.Picture(kWaterfall));
}

void CGameCanvas::DrawText(const std::u16string& strText, int x, int y, GameFont font)
{
    m_dc.setFont(m_pictures.Font(font));
    m_dc.setPen(Qt::black);
    // (x, y) is the text's top-left corner.
    m_dc.drawText(QPoint(x, y + m_dc.fontMetrics().ascent()), QString::fromStdU16String(strText));
}

void CGameCanvas::DrawButton(const std::u16string& strCaption, int x, int y, GameFont font, bool bSelected)
{
    m_dc.drawImage(QPoint(x, y), bSelected ? m_pictures.Picture(kButtonS) : m_pictures.Picture(kButtonN));
    DrawText(strCaption, x + 5, y + 5, font);
}

void CGameCanvas::DrawMario(int x, int y)
{
    DrawSheet(m_dc, m_pictures.Picture(kMario), g_nMarioFrame, 6, 20, 32, x, y);
}

void CGameCanvas::DrawKupa(int x, int y)
{
    DrawSheet(m_dc, m_pictures.Picture(kKupa), g_nKupaFrame, 4, 36, 38, x, y);
}

void CGameCanvas::DrawFlag(int y)
{
    DrawSheet(m_dc, m_pictures.Picture(kFlag), g_nFlagFrame, 4, 16, 16, 459, y);
}

void CGameCanvas::DrawPipe(int x, int y)
{
    const QImage& imgPipe = m_pictures.Picture(kPipe);
    const int nSide = imgPipe.height();
    m_dc.drawImage(QRect(x - 16, y - 130, nSide, nSide), imgPipe);
}
