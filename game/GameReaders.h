#pragma once

class QWidget;

// The game window's tie to what screen readers are told of it
// (CGameAccessible, which knows the window; the window need not know it).
namespace GameReaders {

// Makes every game window take its screen-reader interface; once per process.
void Install();

// Raises the events of what changed on the game window's screen since the
// last time; bFocus gives its play field the focus.
void Publish(QWidget* pGameWindow, bool bFocus);

} // namespace GameReaders
