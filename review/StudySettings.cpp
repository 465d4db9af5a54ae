/*
 * Starts from the default settings and overwrites only what an INI text validly supplies. The
 * parser goes line by line, remembers whether the last group header was [Study], and hands each
 * value either to the integer reader or to TakeParametersText. An integer that fails to parse or
 * lies out of range leaves its target untouched, so a bad duplicate line does not undo an earlier
 * good one.
 */
#include "StudySettings.h"

#include <charconv>

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Lines are cut at '\n', so a file with CRLF endings leaves a '\r' here; it would otherwise
    // make the number checks and the group comparison fail.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

void Take(std::string_view value, const StudySetting& setting, int& nTarget)
{
    // QSettings may quote a value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    long long n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The number must fill the whole value: "90%" and "90.5" stop early and are refused, and
    // std::from_chars takes no leading '+'.
    if (error != std::errc() || end != value.data() + value.size())
        return;
    if (n >= setting.nMin && n <= setting.nMax)
        nTarget = static_cast<int>(n);
}

} // namespace

void TakeParametersText(std::string_view text, StudySettings& settings)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    // An empty entry counts as absent: the parameters stay as they are and bParametersRefused is
    // not set.
    if (text.empty())
        return;
    if (const std::optional<FsrsParameters> w = ParseFsrsParameters(text))
        settings.parameters = *w;
    else
        settings.bParametersRefused = true;
}

StudySettings ParseStudySettingsIni(std::string_view text)
{
    StudySettings settings;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    bool bStudy = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // The last line may lack a newline; the rest is then consumed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other header ends the group, so a "Retention" entry elsewhere is ignored.
            bStudy = line == "[Study]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!bStudy || equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (key == kParametersEntry) {
            TakeParametersText(value, settings);
            continue;
        }
        for (const auto& [setting, target] :
             {std::pair<const StudySetting&, int&>{kRetentionSetting, settings.nRetention},
              std::pair<const StudySetting&, int&>{kNewPerDaySetting, settings.nNewPerDay},
              std::pair<const StudySetting&, int&>{kDayStartSetting, settings.nDayStart}}) {
            if (key == setting.pszEntry)
                Take(value, setting, target);
        }
    }
    return settings;
}
