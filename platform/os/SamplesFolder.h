#pragma once

#include <cstddef>
#include <string>

namespace os {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

constexpr std::size_t kSamplesFolderBytes = 512;
// Longest folder text accepted; a longer setting counts as none.
constexpr std::size_t kSamplesFolderMaxChars = 255;

// The configured samples folder, zero-terminated in a zeroed buffer; empty when none is set.
// Windows: the instrument's registry value, 32-bit view first. Linux: SKARVOLDE_SAMPLES_FOLDER,
// else the first line of the first skarvolde/samples_folder file found in $XDG_CONFIG_HOME
// (~/.config when unset), then in each folder of $XDG_CONFIG_DIRS (/etc/xdg when unset).
void readSamplesFolder(char (&folder)[kSamplesFolderBytes]);

// How a user sets the folder, as one phrase for a message ("set ...").
std::string samplesFolderSettingHelp();

} // namespace os
