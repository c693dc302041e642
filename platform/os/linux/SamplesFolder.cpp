/*
 * Finds the samples folder setting on Linux and leaves it in the caller's buffer. The environment
 * variable ends the search whenever it is set, even to nothing; otherwise candidate paths are
 * built in order of precedence and the first file that can be read decides, whatever its first
 * line holds. Both routes pass the same length check, and a text that fails it leaves the zeroed
 * buffer empty.
 */
#include "../SamplesFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSettingName[] = "/skarvolde/samples_folder";
constexpr char kDefaultConfigDirs[] = "/etc/xdg";

// Copies no terminator: the caller must have zeroed the buffer, and the length limit leaves room
// for a zero after the text.
void copyIfFits(const char* text, std::size_t length, char (&folder)[os::kSamplesFolderBytes]) {
    if (length <= os::kSamplesFolderMaxChars) {
        std::memcpy(folder, text, length);
    }
}

// Relative names in the XDG variables are ignored, as the base-directory convention asks.
bool absolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string userSettingPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && absolute(config)) {
        return std::string(config) + kSettingName;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr) {
        return std::string();
    }
    return std::string(home) + "/.config" + kSettingName;
}

// The user's file first, then one in each system folder, most important first.
std::vector<std::string> settingPaths() {
    std::vector<std::string> paths;
    const std::string user = userSettingPath();
    if (!user.empty()) {
        paths.push_back(user);
    }
    const char* variable = std::getenv("XDG_CONFIG_DIRS");
    const std::string dirs = variable != nullptr && variable[0] != 0 ? variable : kDefaultConfigDirs;
    std::size_t start = 0;
    // "/a:/b" gives "/a" from 0 to 2, then "/b" from 3 to 5, and stops at 6. A trailing colon
    // yields an empty name, which absolute() drops.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string dir = dirs.substr(start, end - start);
        if (absolute(dir)) {
            paths.push_back(dir + kSettingName);
        }
        start = end + 1;
    }
    return paths;
}

// The first line of a setting file; false when there is no file to read there (none, a folder,
// no permission), so that the next one is asked.
bool readSettingFile(const std::string& path, char (&folder)[os::kSamplesFolderBytes]) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // Up to 256 characters are read, one over the limit, so that a 256-character line is refused
    // by copyIfFits instead of being cut to 255.
    char line[os::kSamplesFolderMaxChars + 2] = {};
    const std::size_t got = std::fread(line, 1, sizeof line - 1, file);
    // A folder can be opened this way and fails only when read, so the error flag must be checked
    // too, before the stream is closed.
    const bool readable = std::ferror(file) == 0;
    std::fclose(file);
    if (!readable) {
        return false;
    }
    std::size_t length = 0;
    while (length < got && line[length] != '\n' && line[length] != '\r' && line[length] != 0) {
        ++length;
    }
    copyIfFits(line, length, folder);
    return true;
}

} // namespace

namespace os {

void readSamplesFolder(char (&folder)[kSamplesFolderBytes]) {
    std::memset(folder, 0, sizeof folder);
    const char* variable = std::getenv("SKARVOLDE_SAMPLES_FOLDER");
    if (variable != nullptr) {
        copyIfFits(variable, std::strlen(variable), folder);
        return;
    }
    for (const std::string& path : settingPaths()) {
        if (readSettingFile(path, folder)) {
            return;
        }
    }
}

std::string samplesFolderSettingHelp() {
    const std::string path = userSettingPath();
    return "set SKARVOLDE_SAMPLES_FOLDER, or write the folder on the first line of " +
           (path.empty() ? std::string("~/.config/skarvolde/samples_folder") : path);
}

} // namespace os
