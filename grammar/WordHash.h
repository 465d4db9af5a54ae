#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The hash of the maps keyed by a word: with std::equal_to<> beside it, a map
// keyed by std::u16string (or std::string) finds a word given as a view
// without making a string of it.
struct WordHash
{
    using is_transparent = void;
    std::size_t operator()(std::u16string_view word) const { return std::hash<std::u16string_view>{}(word); }
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
};
