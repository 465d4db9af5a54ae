#pragma once

#include <string>

enum class GameFont
{
    Small, // "azuki_font" 10 pt: HUD, answers, buttons on the play screen
    Large, // "azuki_font" 14 pt: the sentence, buttons on the title screen
};

// The drawing primitives one frame is made of. The rules decide what goes
// where and in which order; a canvas only puts pictures and text on the frame.
class IGameCanvas
{
public:
    virtual ~IGameCanvas() = default;

    // Play field, side panel, castle cut by the lives shown, pole, flag at
    // y 471 - nFlagRise, waterfall.
    virtual void DrawBackground(int nLifeShown, int nFlagRise) = 0;

    // Black text with its top-left corner at (x, y), transparent background.
    virtual void DrawText(const std::u16string& strText, int x, int y, GameFont font) = 0;

    // A button picture at (x, y), selected or normal, caption at (x + 5, y + 5).
    virtual void DrawButton(const std::u16string& strCaption, int x, int y, GameFont font,
                            bool bSelected) = 0;

    // The sprite sheets advance one frame per drawing.
    virtual void DrawMario(int x, int y) = 0;
    virtual void DrawKupa(int x, int y) = 0;

    // The pipe scaled into a square of its height at (x - 16, y - 130).
    virtual void DrawPipe(int x, int y) = 0;
};
