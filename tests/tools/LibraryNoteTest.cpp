// The render mode's line for a silent library: when the samples folder is not set or its so_samp
// folder holds no sample file, and no line when there are samples.

#include "tools/vsthost/LibraryNote.h"
#include "platform/os/SamplesFolder.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tests/support/ScratchFolder.h"
#include "tools/samplegen/SampleGenerator.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

enum class Setting { None, Folder };

struct Case {
    const char* name;
    Setting setting;
    void (*fill)(const fs::path& folder); // what the samples folder holds
    bool silent;
};

// Does not even create the folder, so a setting made to it names a path that does not exist.
void nothing(const fs::path&) {}
void emptySampleFolder(const fs::path& folder) {
    fs::create_directories(folder / "so_samp");
}
// Near misses that must not count as samples: a directory with a .wav name, a file of another
// type, and a .wav file one level too high.
void otherFiles(const fs::path& folder) {
    fs::create_directories(folder / "so_samp" / "old.wav"); // a folder, not a sample file
    std::ofstream(folder / "so_samp" / "readme.txt") << "samples go here";
    std::ofstream(folder / "palm_up.wav") << "beside so_samp, not in it";
}
// Four bytes make no playable recording, yet the case expects no note: a .wav file's presence
// decides, not its content.
void onePalmNoise(const fs::path& folder) {
    fs::create_directories(folder / "so_samp");
    std::ofstream(folder / "so_samp" / "palm_up.wav") << "RIFF";
}
// A failed ASSERT_TRUE leaves only this function; the test body still runs on, with the failure
// recorded.
void library(const fs::path& folder) {
    ASSERT_TRUE(samplegen::writeLibrary(folder.string()));
}

const Case kCases[] = {
    {"not_set", Setting::None, nothing, true},
    {"no_such_folder", Setting::Folder, nothing, true},
    {"empty_so_samp", Setting::Folder, emptySampleFolder, true},
    {"no_wav_in_so_samp", Setting::Folder, otherFiles, true},
    {"one_sample_file", Setting::Folder, onePalmNoise, false},
    {"synthetic_library", Setting::Folder, library, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// failures then show the case's name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class LibraryNote : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
#ifndef _WIN32
        // No settings file of the machine or its user counts.
        setenv("XDG_CONFIG_HOME", (scratch.path() / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (scratch.path() / "config_dirs").c_str(), 1);
#endif
        clearSamplesFolderSetting();
    }
    void TearDown() override {
        clearSamplesFolderSetting();
#ifndef _WIN32
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CONFIG_DIRS");
#endif
    }

    // GoogleTest builds a new fixture object for each case, so no case sees the files of another.
    ScratchFolder scratch{"skv_library_note"};
};

TEST_P(LibraryNote, SpeaksOnlyForASilentLibrary) {
    const Case& c = GetParam();
    const fs::path folder = scratch.path() / "library";
    c.fill(folder);
    if (c.setting == Setting::Folder) {
        setSamplesFolderSetting(folder.string());
    }
    const std::string note = host::silentLibraryNote();
    if (!c.silent) {
        EXPECT_EQ(note, "");
        return;
    }
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(note.rfind("vsthost: ", 0), 0u) << note;
    EXPECT_NE(note.find("plays silence"), std::string::npos) << note;
    EXPECT_NE(note.find(os::samplesFolderSettingHelp()), std::string::npos) << note;
    // The note must name the so_samp folder itself, even in the case where it was never created.
    const std::string looked = (folder / "so_samp").string();
    if (c.setting == Setting::Folder) {
        EXPECT_NE(note.find(looked), std::string::npos) << note;
    } else {
        EXPECT_NE(note.find("no samples folder is set"), std::string::npos) << note;
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Folders, LibraryNote, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
