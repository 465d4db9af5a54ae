#pragma once

#include <array>

// The game's nine pictures, as they ship in the data folder (res/art/CMakeLists.txt
// makes them under these names).
enum GamePicture : int
{
    kCastle,
    kWaterfall,
    kButtonN,
    kButtonS,
    kPipe,
    kMario,
    kKupa,
    kFlagBar,
    kFlag,
    kGamePictureCount,
};

inline constexpr std::array<const char*, kGamePictureCount> kGamePictureFiles = {
    "GameCastle.png", "GameWaterfall.png", "GameButtonN.png", "GameButtonS.png", "GamePipe.png",
    "GameMario.png",  "GameKupa.png",      "GameFlagBar.png", "GameFlag.png",
};
