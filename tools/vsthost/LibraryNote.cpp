/*
 * Explains a silent render before the user has to wonder about it. The folder setting is checked
 * first, then its so_samp subfolder is searched for a sample file, and an empty string means one
 * was found.
 */
#include "tools/vsthost/LibraryNote.h"

#include "platform/os/SamplesFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace host {

namespace {

bool holdsWaveFiles(const fs::path& folder) {
    std::error_code error;
    // The error_code overloads make a missing or unreadable folder end the loop and count as
    // holding no samples, instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".wav" && it->is_regular_file(error)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string silentLibraryNote() {
    char folder[os::kSamplesFolderBytes];
    os::readSamplesFolder(folder);
    if (folder[0] == 0) {
        return "vsthost: no samples folder is set, so the instrument plays silence (" +
               os::samplesFolderSettingHelp() + ")";
    }
    const std::string samples = std::string(folder) + os::kPathSeparator + "so_samp";
    if (holdsWaveFiles(samples)) {
        return std::string();
    }
    return "vsthost: no sample files in " + samples + ", so the instrument plays silence (" +
           os::samplesFolderSettingHelp() + ")";
}

} // namespace host
