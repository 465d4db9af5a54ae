#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>

// The advance widths of a TrueType font's characters, read from its tables
// (cmap formats 4 and 12, hmtx, hhea, head), for measuring a line of text as
// the game draws it: the sum of its characters' advances at a pixel size.
// Enough for the game's own font; no kerning, no shaping.
class FontWidths
{
public:
    // nullopt for a file that is no TrueType font this can read.
    static std::optional<FontWidths> Read(const std::filesystem::path& path);

    // The width of `text` drawn at dPixels pixels; a character the font lacks
    // counts as its missing glyph.
    double Width(std::u16string_view text, double dPixels) const;

private:
    std::unordered_map<char32_t, unsigned> m_mapAdvance; // character -> advance in font units
    unsigned m_nMissing = 0;
    unsigned m_nUnitsPerEm = 1000;
};
