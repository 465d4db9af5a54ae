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

    // The frame each sheet shows when it is drawn next; they live as long as
    // the process, across games and game windows.
    static inline int s_nMarioFrame = 0;
    static inline int s_nKupaFrame = 0;
    static inline int s_nFlagFrame = 0;

private:
    const CGamePictures& m_pictures;
    QPainter& m_dc;
};
