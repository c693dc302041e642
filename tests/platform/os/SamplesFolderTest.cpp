/*
 * Checks how the samples folder is looked up, with one set of tests compiled for Windows and
 * another for other systems. On Windows the tests write the setting into the 32-bit and 64-bit
 * views of the registry; elsewhere they set environment variables and write setting files below a
 * scratch folder. Both fixtures read in the same way: fill a buffer with a non-zero byte, call
 * os::readSamplesFolder and return the text as a string. The registry and the environment outlive
 * a single test, so each fixture sets up its own state before a test and tidies up after it.
 */
#include "platform/os/SamplesFolder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#ifdef _WIN32

#include <windows.h>

namespace {

const wchar_t kKey[] = L"SOFTWARE\\Vantmoor Software\\Skarvolde VSTi\\Retail V1.1.2\\x64";

// Creates the key in the given view or opens the existing one, so a second call in a test replaces
// the value. Writing under HKEY_LOCAL_MACHINE needs administrator rights. A failing ASSERT leaves
// only this helper; the calling test goes on.
void writeValue(REGSAM view, const std::wstring& value) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // REG_SZ data is measured in bytes and includes the terminating null: the 10 characters of
    // C:\Samples give (10 + 1) * 2 = 22.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetValueExW(key, L"samples_folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The result is ignored because the key may not exist. Only the last key of the path is deleted;
// its parent keys stay.
void removeKey(REGSAM view) {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, view, 0);
}

class RegistryFolder : public ::testing::Test {
protected:
    // Clears both views before the test as well, so that a value already there cannot decide the
    // result.
    void SetUp() override { TearDown(); }
    void TearDown() override {
        removeKey(KEY_WOW64_32KEY);
        removeKey(KEY_WOW64_64KEY);
    }
    std::string read() {
        char folder[os::kSamplesFolderBytes];
        // With no zero byte in the buffer, an empty result proves that the call wrote the
        // terminator itself.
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
    // 255 characters is the longest folder accepted. One more gives an empty string, not a
    // shortened path.
    writeValue(KEY_WOW64_32KEY, std::wstring(255, L'x'));
    EXPECT_EQ(read(), std::string(255, 'x'));
    writeValue(KEY_WOW64_32KEY, std::wstring(256, L'x'));
    EXPECT_EQ(read(), "");
    // The escape ends before the x, which is no hex digit. 0x0141 & 0xFF is 0x41, the letter A.
    writeValue(KEY_WOW64_32KEY, L"C:\\\x0141x");
    EXPECT_EQ(read(), "C:\\Ax"); // U+0141 keeps its low byte
}

TEST_F(RegistryFolder, HelpNamesTheRegistryValue) {
    // The path spelled out here is the one in kKey, so the two have to change together.
    EXPECT_EQ(
        os::samplesFolderSettingHelp(),
        "set the registry value samples_folder under "
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantmoor Software\\Skarvolde VSTi\\Retail V1.1.2\\x64 to the folder");
}

#else

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// A scratch HOME, XDG_CONFIG_HOME and two system folders in XDG_CONFIG_DIRS, so that no setting of
// the machine counts; the variables are put back as they were.
class SettingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // The flag tells an unset variable from an empty one.
            saved.emplace_back(value != nullptr, value != nullptr ? value : "");
        }
        home = scratch.path() / "home";
        config = scratch.path() / "config";
        systemFirst = scratch.path() / "etc" / "first";
        systemSecond = scratch.path() / "etc" / "second";
        // Only the home folder is made here. The other folders appear when writeSetting needs
        // them, so a test starts without any setting file.
        fs::create_directories(home);
        // This variable wins over the files and would hide them if it stayed set.
        unsetenv("SKARVOLDE_SAMPLES_FOLDER");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (systemFirst.string() + ":" + systemSecond.string()).c_str(), 1);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i].first) {
                setenv(kVariables[i], saved[i].second.c_str(), 1);
            } else {
                unsetenv(kVariables[i]);
            }
        }
    }
    static void writeSetting(const fs::path& dir, const std::string& text) {
        fs::create_directories(dir / "skarvolde");
        // Binary mode keeps the bytes as given, including \r\n. The stream is a temporary, so the
        // file is flushed and closed before the next statement reads it.
        std::ofstream(dir / "skarvolde" / "samples_folder", std::ios::binary) << text;
    }
    void writeSetting(const std::string& text) { writeSetting(config, text); }
    std::string read() {
        char folder[os::kSamplesFolderBytes];
        std::memset(folder, 0x55, sizeof folder);
        os::readSamplesFolder(folder);
        return folder;
    }
    static constexpr const char* kVariables[] = {"SKARVOLDE_SAMPLES_FOLDER", "HOME", "XDG_CONFIG_HOME",
                                                 "XDG_CONFIG_DIRS"};
    ScratchFolder scratch{"skv_samples_setting"};
    // One entry for each name in kVariables and in the same order, since TearDown pairs them by
    // index.
    std::vector<std::pair<bool, std::string>> saved;
    fs::path home, config, systemFirst, systemSecond;
};

} // namespace

TEST_F(SettingFolder, EnvironmentComesBeforeTheFile) {
    writeSetting("/from/file\n");
    setenv("SKARVOLDE_SAMPLES_FOLDER", "/from/environment", 1);
    EXPECT_EQ(read(), "/from/environment");
    // The file was there all along; the second read shows that the environment is consulted on
    // each call.
    unsetenv("SKARVOLDE_SAMPLES_FOLDER");
    EXPECT_EQ(read(), "/from/file");
}

// The user's file, then each system folder in order: the first file found decides, even when
// it names no folder; a folder at a file's place is passed over.
TEST_F(SettingFolder, UserFileThenEachSystemFolderInOrder) {
    // Files are added from the lowest rank to the highest, so each new one must win over those
    // still present.
    writeSetting(systemSecond, "/second\n");
    EXPECT_EQ(read(), "/second");
    writeSetting(systemFirst, "/first\n");
    EXPECT_EQ(read(), "/first");
    writeSetting("/user\n");
    EXPECT_EQ(read(), "/user");
    writeSetting("");
    EXPECT_EQ(read(), "");
    fs::remove(config / "skarvolde" / "samples_folder");
    fs::create_directory(config / "skarvolde" / "samples_folder");
    EXPECT_EQ(read(), "/first");
}

// Where the user's file is looked for, and which system folders count.
TEST_F(SettingFolder, FoldersNamedByTheVariables) {
    struct Case {
        const char* name;
        const char* configHome; // nullptr: unset; "@" stands for the scratch folder
        const char* configDirs;
        const char* expected;
    };
    // Splitting "etc/first::@/etc/second" at the colons gives a relative name, an empty one and an
    // absolute one; only the last counts.
    const Case cases[] = {
        {"config home unset: ~/.config", nullptr, "@/etc/first", "/home"},
        {"config home empty: ~/.config", "", "@/etc/first", "/home"},
        {"config home relative: ~/.config", "config", "@/etc/first", "/home"},
        {"config home set", "@/config", "@/etc/first", "/config"},
        {"relative and empty system folders skipped", "@/none", "etc/first::@/etc/second", "/second"},
        {"only system folders", "@/none", "@/etc/first:@/etc/second", "/first"},
    };
    // Each file names its own place, so the text that comes back tells which file was read.
    writeSetting(home / ".config", "/home\n");
    writeSetting("/config\n");
    writeSetting(systemFirst, "/first\n");
    writeSetting(systemSecond, "/second\n");
    const auto scratchName = [&](const char* text) {
        std::string name = text;
        // Each search starts again from the front, so the scratch path must not contain an @
        // itself, or the loop would not end.
        for (std::size_t at; (at = name.find('@')) != std::string::npos;) {
            name.replace(at, 1, scratch.path().string());
        }
        return name;
    };
    const fs::path before = fs::current_path();
    fs::current_path(scratch.path()); // a relative name would find its file here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.configHome == nullptr) {
            unsetenv("XDG_CONFIG_HOME");
        } else {
            setenv("XDG_CONFIG_HOME", scratchName(c.configHome).c_str(), 1);
        }
        setenv("XDG_CONFIG_DIRS", scratchName(c.configDirs).c_str(), 1);
        EXPECT_EQ(read(), c.expected);
    }
    // The working directory belongs to the whole process, so it is put back for later tests.
    fs::current_path(before);
}

TEST_F(SettingFolder, FirstLineOfTheFileOnly) {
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
    // The file still holds its 256 characters, so both sources are too long at this point.
    setenv("SKARVOLDE_SAMPLES_FOLDER", std::string(300, 'y').c_str(), 1);
    EXPECT_EQ(read(), "");
}

TEST_F(SettingFolder, HelpNamesTheFileThatIsRead) {
    const std::string lead = "set SKARVOLDE_SAMPLES_FOLDER, or write the folder on the first line of ";
    for (const bool fromXdg : {true, false}) {
        SCOPED_TRACE(fromXdg ? "XDG_CONFIG_HOME" : "HOME");
        if (!fromXdg) {
            unsetenv("XDG_CONFIG_HOME");
        }
        const std::string help = os::samplesFolderSettingHelp();
        ASSERT_EQ(help.rfind(lead, 0), 0u) << help;
        // Everything after the lead is taken as the path, so the help must end with it. Writing
        // there and reading back ties the help text to the real lookup.
        const fs::path file = help.substr(lead.size());
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "/named/by/the/help\n";
        EXPECT_EQ(read(), "/named/by/the/help");
        fs::remove(file);
    }
}

#endif
