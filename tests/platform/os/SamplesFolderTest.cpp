/*
 * Checks where the samples folder is read from and which texts are accepted. On Windows the source
 * is a registry value, looked up in the 32-bit view before the 64-bit one; elsewhere an
 * environment variable comes first, then the first line of a settings file. In both halves the
 * fixture clears earlier settings, a test writes its own, and read() hands back what the reader
 * put in the buffer, which is empty when nothing usable is found. The Windows half writes under
 * HKEY_LOCAL_MACHINE, so it normally needs administrator rights.
 */
#include "platform/os/SamplesFolder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#ifdef _WIN32

#include <windows.h>

namespace {

const wchar_t kKey[] = L"SOFTWARE\\Vantmoor Software\\Skarvolde VSTi\\Retail V1.1.2\\x64";

// A failed ASSERT leaves just this helper; the calling test carries on and then fails on what it
// reads.
void writeValue(REGSAM view, const std::wstring& value) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // REG_SZ sizes are in bytes and include the terminator: the 10 characters of C:\Samples give
    // (10 + 1) * 2 = 22.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetValueExW(key, L"samples_folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The result is ignored because the key is often absent. Just the last key of the path goes; its
// parents stay.
void removeKey(REGSAM view) {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, view, 0);
}

class RegistryFolder : public ::testing::Test {
protected:
    // Removes keys that an interrupted earlier run may have left, which would otherwise spoil the
    // missing-key test.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        removeKey(KEY_WOW64_32KEY);
        removeKey(KEY_WOW64_64KEY);
    }
    std::string read() {
        char folder[os::kSamplesFolderBytes];
        // The filler makes an untouched buffer read as a run of U characters, so it cannot pass
        // for an empty folder.
        std::memset(folder, 0x55, sizeof folder);
        os::readSamplesFolder(folder);
        return folder;
    }
};

} // namespace

TEST_F(RegistryFolder, ThirtyTwoBitViewComesFirst) {
    writeValue(KEY_WOW64_64KEY, L"D:\\sixty-four");
    writeValue(KEY_WOW64_32KEY, L"C:\\Samples");
    EXPECT_EQ(read(), "C:\\Samples");
}

TEST_F(RegistryFolder, SixtyFourBitViewWhenThirtyTwoIsMissing) {
    writeValue(KEY_WOW64_64KEY, L"D:\\sixty-four");
    EXPECT_EQ(read(), "D:\\sixty-four");
}

TEST_F(RegistryFolder, MissingKeyGivesAnEmptyFolder) {
    EXPECT_EQ(read(), "");
}

TEST_F(RegistryFolder, LengthLimitAndNarrowing) {
    writeValue(KEY_WOW64_32KEY, std::wstring(255, L'x'));
    EXPECT_EQ(read(), std::string(255, 'x'));
    // The 255-character value is overwritten, so the empty result also shows that nothing of the
    // earlier text is returned.
    writeValue(KEY_WOW64_32KEY, std::wstring(256, L'x'));
    EXPECT_EQ(read(), "");
    writeValue(KEY_WOW64_32KEY, L"C:\\\x0141x");
    EXPECT_EQ(read(), "C:\\Ax"); // U+0141 keeps its low byte
}

TEST_F(RegistryFolder, HelpNamesTheRegistryValue) {
    EXPECT_EQ(
        os::samplesFolderSettingHelp(),
        "set the registry value samples_folder under "
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantmoor Software\\Skarvolde VSTi\\Retail V1.1.2\\x64 to the folder");
}

#else

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

class SettingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        config = scratch.path();
        fs::create_directories(config / "skarvolde");
        // A test may leave this variable set, and it would then override the file in the next one.
        unsetenv("SKARVOLDE_SAMPLES_FOLDER");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const char* home = std::getenv("HOME");
        // HOME is kept because the help test redirects it; TearDown puts it back.
        savedHome = home != nullptr ? home : "";
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", savedHome.c_str(), 1);
    }
    void writeSetting(const std::string& text) {
        // Binary mode writes the line ends exactly as given, and the temporary stream closes the
        // file before read() opens it.
        std::ofstream(config / "skarvolde" / "samples_folder", std::ios::binary) << text;
    }
    std::string read() {
        char folder[os::kSamplesFolderBytes];
        std::memset(folder, 0x55, sizeof folder);
        os::readSamplesFolder(folder);
        return folder;
    }
    ScratchFolder scratch{"skv_samples_setting"};
    fs::path config;
    std::string savedHome;
};

} // namespace

TEST_F(SettingFolder, EnvironmentComesBeforeTheFile) {
    writeSetting("/from/file\n");
    setenv("SKARVOLDE_SAMPLES_FOLDER", "/from/environment", 1);
    EXPECT_EQ(read(), "/from/environment");
    unsetenv("SKARVOLDE_SAMPLES_FOLDER");
    EXPECT_EQ(read(), "/from/file");
}

TEST_F(SettingFolder, FirstLineOfTheFileOnly) {
    // The carriage return must go as well as the newline, or the folder name would end in an
    // invisible character.
    writeSetting("/data/library\r\nsecond line\n");
    EXPECT_EQ(read(), "/data/library");
}

TEST_F(SettingFolder, NothingConfiguredGivesAnEmptyFolder) {
    EXPECT_EQ(read(), "");
}

TEST_F(SettingFolder, LongerThan255CharactersCountsAsNone) {
    writeSetting(std::string(255, 'x'));
    EXPECT_EQ(read(), std::string(255, 'x'));
    writeSetting(std::string(256, 'x'));
    EXPECT_EQ(read(), "");
    // Both sources are now too long, 300 characters in the variable and 256 in the file.
    setenv("SKARVOLDE_SAMPLES_FOLDER", std::string(300, 'y').c_str(), 1);
    EXPECT_EQ(read(), "");
}

TEST_F(SettingFolder, HelpNamesTheFileThatIsRead) {
    const std::string lead = "set SKARVOLDE_SAMPLES_FOLDER, or write the folder on the first line of ";
    // Follows the help text literally for both places it can name: the file written there must be
    // the one the reader opens.
    for (const bool fromXdg : {true, false}) {
        SCOPED_TRACE(fromXdg ? "XDG_CONFIG_HOME" : "HOME");
        if (!fromXdg) {
            unsetenv("XDG_CONFIG_HOME");
            setenv("HOME", (config / "home").c_str(), 1);
        }
        const std::string help = os::samplesFolderSettingHelp();
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        ASSERT_EQ(help.rfind(lead, 0), 0u) << help;
        const fs::path file = help.substr(lead.size());
        // The redirected home folder does not exist yet, so the path named by the help has to be
        // created first.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "/named/by/the/help\n";
        EXPECT_EQ(read(), "/named/by/the/help");
    }
}

#endif
