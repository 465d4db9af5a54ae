#pragma once

#include "quiz/IGameCanvas.h"

class CGamePictures;
class QPainter;

// Draws the game's primitives with the prepared pictures into one frame.
// Pictures are scaled by picking pixels, never smoothed.
class CGameCanvas final : public IGameCanvas
{
public:
    CGameCanvas(const CGamePictures& pictures, QPainter& dc);

    void DrawBackground(int nLifeShown, int nFlagRise) override;
    void DrawText(const std::u16string& strText, int x, int y, GameFont font) override;
    void DrawButton(const std::u16string& strCaption, int x, int y, GameFont font, bool bSelected) override;
    void DrawMario(int x, int y) override;
    void DrawKupa(int x, int y) override;
    void DrawPipe(int x, int y) override;
    void DrawFlag(int y);

    // Test seam: the frame of the flag's sheet drawn next (the sheets' frames
    // live as long as the process, across games and game windows).
    static int FlagFrameForTests();

private:
    const CGamePictures& m_pictures;
    QPainter& m_dc;
};
