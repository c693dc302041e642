/*
 * Finds the samples folder in the environment or, failing that, in a small settings file, and
 * accepts it only when it fits whole. The help text uses the same path lookup as the read, so it
 * names the file that would be consulted.
 */
#include "../SamplesFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Adds no terminator: the caller must have zeroed the folder. A text that is too long leaves it
// empty.
void copyIfFits(const char* text, std::size_t length, char (&folder)[os::kSamplesFolderBytes]) {
    if (length <= os::kSamplesFolderMaxChars) {
        std::memcpy(folder, text, length);
    }
}

std::string settingsFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] != 0) {
        return std::string(config) + "/skarvolde/samples_folder";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr) {
        return std::string();
    }
    return std::string(home) + "/.config/skarvolde/samples_folder";
}

} // namespace

namespace os {

void readSamplesFolder(char (&folder)[kSamplesFolderBytes]) {
    std::memset(folder, 0, sizeof folder);
    const char* variable = std::getenv("SKARVOLDE_SAMPLES_FOLDER");
    // A variable that is set decides alone, even when it is empty or too long; the settings file
    // is then not consulted.
    if (variable != nullptr) {
        copyIfFits(variable, std::strlen(variable), folder);
        return;
    }
    const std::string path = settingsFilePath();
    if (path.empty()) {
        return;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    // Up to 256 characters are read, one above the limit, so a longer first line gives length 256
    // and is refused instead of being cut to 255.
    char line[kSamplesFolderMaxChars + 2] = {};
    const std::size_t got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    std::size_t length = 0;
    while (length < got && line[length] != '\n' && line[length] != '\r' && line[length] != 0) {
        ++length;
    }
    copyIfFits(line, length, folder);
}

std::string samplesFolderSettingHelp() {
    const std::string path = settingsFilePath();
    return "set SKARVOLDE_SAMPLES_FOLDER, or write the folder on the first line of " +
           (path.empty() ? std::string("~/.config/skarvolde/samples_folder") : path);
}

} // namespace os
