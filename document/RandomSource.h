#pragma once

#include <cstdlib>
#include <ctime>

// The program's random source is std::rand, which the core is handed as its
// callable. It is seeded from the clock at start-up and again as a game
// window is made, so that each game window deals its own questions.
inline void SeedRandomSource()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}
