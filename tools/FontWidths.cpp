/*
 * Reads character widths out of a TrueType file and adds them up for a line of text. Read finds
 * the four tables it needs, picks one character map, and stores the advance of each character
 * mapped there; Width then works from that map alone, without the file. The table reads go through
 * Bytes, whose flag stays down after a read past the end, so Read can check it after a run of
 * reads instead of after each one.
 */
#include "FontWidths.h"

#include "grammar/CompanionFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Bytes
{
    std::string_view data;
    bool bOk = true;

    // Font numbers are stored high byte first: the bytes 01 02 give 258. A read past the end gives
    // 0 and clears bOk, which is not set again.
    std::uint32_t U(std::size_t at, int n)
    {
        if (at + static_cast<std::size_t>(n) > data.size()) {
            bOk = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
        return v;
    }
    std::uint16_t U16(std::size_t at) { return static_cast<std::uint16_t>(U(at, 2)); }
    std::uint32_t U32(std::size_t at) { return U(at, 4); }
};

} // namespace

std::optional<FontWidths> FontWidths::Read(const std::filesystem::path& path)
{
    // A font is a few megabytes at most, within a companion file's limit:
    // read it whole.
    const std::optional<std::string> file = ReadCompanionFile(path);
    if (!file)
        return std::nullopt;
    Bytes b{*file};
    // 0 stands for "not found": the file's own header is at offset 0, so no table can start there.
    std::size_t cmap = 0, hmtx = 0, hhea = 0, head = 0;
    const unsigned nTables = b.U16(4);
    for (unsigned i = 0; i < nTables; ++i) {
        // The table records follow a 12-byte header and take 16 bytes each, with the tag first and
        // the offset at byte 8.
        const std::size_t rec = 12 + 16 * static_cast<std::size_t>(i);
        const std::string tag = b.data.substr(rec, 4).size() == 4 ? std::string(b.data.substr(rec, 4)) : "";
        const std::size_t offset = b.U32(rec + 8);
        if (tag == "cmap")
            cmap = offset;
        else if (tag == "hmtx")
            hmtx = offset;
        else if (tag == "hhea")
            hhea = offset;
        else if (tag == "head")
            head = offset;
    }
    if (!b.bOk || !cmap || !hmtx || !hhea || !head)
        return std::nullopt;
    FontWidths font;
    font.m_nUnitsPerEm = b.U16(head + 18);
    const unsigned nMetrics = b.U16(hhea + 34);
    if (font.m_nUnitsPerEm == 0 || nMetrics == 0)
        return std::nullopt;
    // Glyphs past the last full metric share its advance. With 3 metrics, glyph 7 takes entry 2,
    // at hmtx + 8.
    const auto advance = [&](unsigned glyph) {
        return b.U16(hmtx + 4 * static_cast<std::size_t>(glyph < nMetrics ? glyph : nMetrics - 1));
    };
    font.m_nMissing = advance(0);
    // The best Unicode subtable: format 12 (all planes) before format 4.
    std::size_t best = 0;
    unsigned bestFormat = 0;
    const unsigned nSub = b.U16(cmap + 2);
    for (unsigned i = 0; i < nSub; ++i) {
        // A subtable's offset counts from the start of cmap, not from the start of the file.
        const std::size_t rec = cmap + 4 + 8 * static_cast<std::size_t>(i);
        const unsigned platform = b.U16(rec), encoding = b.U16(rec + 2);
        const std::size_t sub = cmap + b.U32(rec + 4);
        const unsigned format = b.U16(sub);
        const bool bUnicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (bUnicode && (format == 12 || (format == 4 && bestFormat != 12))) {
            best = sub;
            bestFormat = format;
        }
    }
    if (!b.bOk || !best)
        return std::nullopt;
    if (bestFormat == 12) {
        const std::uint32_t nGroups = b.U32(best + 12);
        for (std::uint32_t g = 0; g < nGroups && b.bOk; ++g) {
            const std::size_t at = best + 16 + 12 * static_cast<std::size_t>(g);
            const std::uint32_t first = b.U32(at), last = b.U32(at + 4), glyph = b.U32(at + 8);
            // The cap of 65536 characters a group bounds the work on a damaged file, and also ends
            // the loop when last is 0xFFFFFFFF, which c could never exceed.
            for (std::uint32_t c = first; c <= last && c - first < 0x10000; ++c)
                font.m_mapAdvance[c] = advance(glyph + (c - first));
        }
    } else {
        const unsigned nSeg = b.U16(best + 6) / 2;
        // Four parallel arrays of 16-bit values, one value per segment; two bytes of padding
        // separate the ends from the starts.
        const std::size_t ends = best + 14, starts = ends + 2 * nSeg + 2, deltas = starts + 2 * nSeg,
                          ranges = deltas + 2 * nSeg;
        for (unsigned s = 0; s < nSeg && b.bOk; ++s) {
            const unsigned end = b.U16(ends + 2 * s), start = b.U16(starts + 2 * s);
            const unsigned delta = b.U16(deltas + 2 * s), range = b.U16(ranges + 2 * s);
            // 0xFFFF belongs to the segment that closes the table and is no character.
            for (unsigned c = start; c <= end && c != 0xFFFF; ++c) {
                unsigned glyph;
                if (range == 0) {
                    // The delta works modulo 65536: character 0x41 with delta 0xFFC4 gives
                    // 0x10005, so glyph 5.
                    glyph = (c + delta) & 0xFFFF;
                } else {
                    // A range offset counts from the place where it is itself stored. A 0 found
                    // there means no glyph, so the delta must not be added to it.
                    glyph = b.U16(ranges + 2 * s + range + 2 * (c - start));
                    if (glyph != 0)
                        glyph = (glyph + delta) & 0xFFFF;
                }
                // Characters without a glyph stay out of the map, which makes Width use the
                // missing glyph's advance.
                if (glyph != 0)
                    font.m_mapAdvance[c] = advance(glyph);
            }
        }
    }
    if (!b.bOk)
        return std::nullopt;
    return font;
}

double FontWidths::Width(std::u16string_view text, double dPixels) const
{
    double dUnits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            // The pair D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, one character with
            // one advance.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        const auto it = m_mapAdvance.find(c);
        dUnits += it == m_mapAdvance.end() ? m_nMissing : it->second;
    }
    // 1500 units at 20 pixels with 1000 units per em are 30 pixels. Read refuses a font with 0
    // units per em, so the division holds.
    return dUnits * dPixels / m_nUnitsPerEm;
}
