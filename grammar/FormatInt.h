#pragma once

#include <string>

// "%d" of a number: how the windows write an entry's number, level and count,
// and the game its score and lives.
inline std::u16string FormatInt(long long n)
{
    const std::string str = std::to_string(n);
    return std::u16string(str.begin(), str.end());
}
