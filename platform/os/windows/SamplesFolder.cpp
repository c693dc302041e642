/*
 * Reads the samples folder from a machine-wide registry value and narrows it to bytes. The key and
 * value names are macros, so that the wide lookup strings and the narrow help text come from the
 * same literals.
 */
#include "../SamplesFolder.h"

#include <cstring>
#include <windows.h>

#define SAMPLES_FOLDER_KEY "SOFTWARE\\Vantmoor Software\\Skarvolde VSTi\\Retail V1.1.2\\x64"
#define SAMPLES_FOLDER_VALUE "samples_folder"

namespace {
const wchar_t kKeyPath[] = L"" SAMPLES_FOLDER_KEY;
const wchar_t kValueName[] = L"" SAMPLES_FOLDER_VALUE;
constexpr DWORD kValueUnits = 256;
} // namespace

namespace os {

void readSamplesFolder(char (&folder)[kSamplesFolderBytes]) {
    std::memset(folder, 0, sizeof folder);
    HKEY key = nullptr;
    // The second view is tried only when the key cannot be opened in the first. A key that opens
    // but lacks the value ends the search with an empty folder.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKeyPath, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return;
    }
    wchar_t units[kValueUnits] = {};
    // Counted in bytes, not units: 512 for the 256 units. A longer value makes the query fail and
    // so counts as none.
    DWORD size = sizeof units;
    const LONG read =
        RegQueryValueExW(key, kValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(units), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) {
        return;
    }
    // Narrowed by keeping the low byte of each unit; the zeroed tail terminates the text.
    for (DWORD i = 0; i < kValueUnits; ++i) {
        folder[i] = static_cast<char>(units[i] & 0xFF);
    }
}

std::string samplesFolderSettingHelp() {
    return "set the registry value " SAMPLES_FOLDER_VALUE " under HKEY_LOCAL_MACHINE\\" SAMPLES_FOLDER_KEY
           " to the folder";
}

} // namespace os
