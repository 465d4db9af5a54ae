/*
 * Keeps a list of lines for each word, every line tied to the other words it is about. AddText
 * splits and checks a line and hands it to Add, which either replaces a matching line or appends.
 * For returns a reference into the map, so a later Add for that word can change the list a caller
 * holds.
 */
#include "Neighbours.h"

#include "CompanionFile.h"
#include "Utf8.h"

#include <algorithm>

const std::vector<Neighbours::Line>& Neighbours::For(std::u16string_view strGrammar) const
{
    // Being static, the empty list outlives the call, so the returned reference stays valid for
    // unknown words.
    static const std::vector<Line> kNone;
    const auto it = m_mapLines.find(strGrammar);
    return it == m_mapLines.end() ? kNone : it->second;
}

void Neighbours::Add(std::u16string strGrammar, Line line)
{
    std::vector<Line>& vec = m_mapLines[std::move(strGrammar)];
    // The lists are compared in order, so the same words in another order count as a different
    // line. A replacement keeps its old position.
    const auto it =
        std::find_if(vec.begin(), vec.end(), [&](const Line& l) { return l.vecOthers == line.vecOthers; });
    if (it != vec.end())
        *it = std::move(line);
    else
        vec.push_back(std::move(line));
}

void Neighbours::AddText(std::string_view text)
{
    ForEachCompanionLine(text, [this](std::size_t, std::string_view line) {
        const auto fields = CompanionFields<3>(line);
        if (!fields)
            return;
        std::optional<std::u16string> word = Utf8ToUtf16((*fields)[0]);
        const std::optional<std::u16string> others = Utf8ToUtf16((*fields)[1]);
        std::optional<std::u16string> text = Utf8ToUtf16((*fields)[2]);
        if (!word || !others || !text || text->find_first_not_of(u' ') == std::u16string::npos)
            return;
        Line parsed;
        std::u16string_view rest = *others;
        while (!rest.empty()) {
            // Without a separator the piece runs to the end. "A / B" gives "A" at sep 1, drops 1 +
            // 3 units, then takes "B"; empty pieces are skipped.
            const std::size_t sep = std::min(rest.find(u" / "), rest.size());
            if (sep != 0)
                parsed.vecOthers.emplace_back(rest.substr(0, sep));
            rest.remove_prefix(std::min(sep + 3, rest.size()));
        }
        if (parsed.vecOthers.empty())
            return;
        parsed.strLine = std::move(*text);
        Add(std::move(*word), std::move(parsed));
    });
}

Neighbours ReadNeighbours(const std::vector<std::filesystem::path>& vecPaths)
{
    return ReadCompanionFiles<Neighbours>(vecPaths);
}
