/*
 * Builds the paths of the riff pattern folder and its files, and judges file names by their
 * letters alone. Both path functions go through formatPath, which either writes the whole path or
 * leaves an empty one. patternListed combines the category switches with the suffix test of
 * str_ends_with, while endsLikePatternName is a separate, looser test on the last two characters.
 */
#include "editor/PatternFolder.h"

#include "platform/os/SamplesFolder.h"

#include <cstdio>
#include <cstring>

namespace {

bool formatPath(char (&path)[kPatternPathSize], const char* samplesFolder, const char* name) {
    const int written = std::snprintf(path, sizeof path, "%s%criff_patterns%c%s",
                                      samplesFolder != nullptr ? samplesFolder : "", os::kPathSeparator,
                                      os::kPathSeparator, name);
    // snprintf returns the length that the whole path needs, so a result equal to the buffer size
    // already means a cut: 2111 characters fit, 2112 do not.
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof path) {
        path[0] = 0;
        return false;
    }
    return true;
}

} // namespace

bool patternFolderPath(char (&path)[kPatternPathSize], const char* samplesFolder) {
    return formatPath(path, samplesFolder, "");
}

bool patternFilePath(char (&path)[kPatternPathSize], const char* samplesFolder, const char* name) {
    return formatPath(path, samplesFolder, name != nullptr ? name : "");
}

bool patternListed(const char* name, const PatternFilters& filters) {
    if (name == nullptr || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    const char first = name[0];
    const char third = first != 0 && name[1] != 0 ? name[2] : 0; // none in a shorter name
    // One category that is switched off is enough to hide a name: "pol.mid" is both pop and melody
    // and needs both switches on. "mel.mid" is melody only, as its third letter takes it out of
    // metal.
    const bool hidden = (first == 'r' && filters.rock == 0) ||
                        (first == 'm' && third != 'l' && filters.metal == 0) ||
                        (first == 'p' && filters.pop == 0) || (third == 'l' && filters.melody == 0);
    return !hidden && (VSTGUI::str_ends_with(name, ".mid") || VSTGUI::str_ends_with(name, ".MID"));
}

bool endsLikePatternName(const char* name) {
    const std::size_t length = std::strlen(name);
    // The length tests keep an empty or one-letter name from being read before its start.
    const bool lastIsD = length >= 1 && (name[length - 1] == 'd' || name[length - 1] == 'D');
    const bool beforeIsI = length >= 2 && (name[length - 2] == 'i' || name[length - 2] == 'I');
    return lastIsD || beforeIsI;
}

namespace VSTGUI {

bool str_ends_with(const char* text, const char* suffix) {
    if (text == nullptr || suffix == nullptr) {
        return false;
    }
    const std::size_t textLength = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    return textLength >= suffixLength &&
           std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

} // namespace VSTGUI
