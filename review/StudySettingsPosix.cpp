/*
 * Finds the settings file through the environment and parses it whole; with no usable path or no
 * regular file there, the defaults are returned.
 */
#include "StudySettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::filesystem::path StudySettingsFile()
{
    // Where QSettings puts a user's native settings on Linux and BSD.
    std::filesystem::path config;
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        return {};
    return config / "Local AppWizard-Generated Applications" / "Zettelkram.conf";
}

StudySettings ReadStudySettings()
{
    const std::filesystem::path file = StudySettingsFile();
    std::error_code error;
    // The error_code overload returns false where the other would throw, for example on a
    // directory that can't be searched.
    if (file.empty() || !std::filesystem::is_regular_file(file, error))
        return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseStudySettingsIni(text.str());
}
