#pragma once

#include <cstddef>
#include <cstdint>

// The riff patterns: Standard MIDI Files in a folder beside the samples, told into four categories
// by letters of their names. The pattern list and the riff player build their paths here.

constexpr std::size_t kPatternPathSize = 2112;

// The samples folder as stored, followed directly by "<sep>riff_patterns<sep>": no separator is
// added or taken away, so a folder that ends in one gives a doubled one. False (and an empty path)
// when it does not fit.
bool patternFolderPath(char (&path)[kPatternPathSize], const char* samplesFolder);
// The pattern folder followed by the file name.
bool patternFilePath(char (&path)[kPatternPathSize], const char* samplesFolder, const char* name);

// 0 hides a category, any other value shows it.
struct PatternFilters {
    int32_t rock;
    int32_t metal;
    int32_t pop;
    int32_t melody;
};

// Whether a folder entry belongs in the list: not "." or "..", in no category that is switched
// off, and ending in exactly ".mid" or ".MID". Rock: first letter "r"; metal: first letter "m" and
// third not "l"; pop: first letter "p"; melody: third letter "l" (all case-sensitive).
bool patternListed(const char* name, const PatternFilters& filters);

// The test that a chosen name must pass before the riff player gets it: its last character is "d"
// or "D", or the one before is "i" or "I".
bool endsLikePatternName(const char* name);

namespace VSTGUI {

// True when both texts are given and the text ends with the suffix, byte for byte.
bool str_ends_with(const char* text, const char* suffix);

} // namespace VSTGUI
