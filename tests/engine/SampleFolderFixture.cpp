/*
 * Generates sample files with predictable contents in a scratch folder, makes the platform's
 * folder setting name that folder, and can block a file from being read. An engine must be built
 * after the files are written, while the SampleFolder lives, because its destructor removes the
 * setting. The registry and environment branches offer the same functions, so tests need no
 * platform checks.
 */
#include "tests/engine/SampleFolderFixture.h"

#include "engine/SampleLibrary.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

int16_t frameValue(int seed, int frame) {
    // The remainder plus 1 lies in 1 to 65535, so the cast to 16 bits can turn it negative but
    // never 0. Seed 1, frame 0 gives 1014.
    return static_cast<int16_t>(static_cast<uint16_t>((frame * 7 + seed * 1013) % 65535 + 1));
}

#ifdef _WIN32

namespace {
const wchar_t kKey[] = L"SOFTWARE\\Vantmoor Software\\Skarvolde VSTi\\Retail V1.1.2\\x64";
}

void setSamplesFolderSetting(const std::string& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring value(folder.begin(), folder.end());
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LONG written = RegSetValueExW(key, L"samples_folder", 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    // Closed before the assertion, which returns from this function on failure and would otherwise
    // leak the key.
    RegCloseKey(key);
    ASSERT_EQ(written, ERROR_SUCCESS);
}

void clearSamplesFolderSetting() {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, 0);
}

UnreadableFile::UnreadableFile(const fs::path& path) : path(path) {
    // Share mode 0 makes other opens of the file fail until this handle is closed.
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    handle = file == INVALID_HANDLE_VALUE ? nullptr : file;
}

UnreadableFile::~UnreadableFile() {
    if (handle != nullptr) {
        CloseHandle(handle);
    }
}

#else

void setSamplesFolderSetting(const std::string& folder) {
    // The 1 overwrites a value already in the environment; clearing later removes the variable and
    // does not restore that value.
    setenv("SKARVOLDE_SAMPLES_FOLDER", folder.c_str(), 1);
}

void clearSamplesFolderSetting() {
    unsetenv("SKARVOLDE_SAMPLES_FOLDER");
}

UnreadableFile::UnreadableFile(const fs::path& path) : path(path) {
    chmod(path.c_str(), 0);
}

UnreadableFile::~UnreadableFile() {
    chmod(path.c_str(), 0644);
}

#endif

bool UnreadableFile::unreadable() const {
    FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) {
        return true;
    }
    std::fclose(file);
    return false;
}

SampleFolder::SampleFolder() {
    rootPath = scratch.path();
    fs::create_directories(rootPath / "so_samp");
    rootText = rootPath.string();
    setSamplesFolderSetting(rootText);
}

SampleFolder::~SampleFolder() {
    // Runs before the members are destroyed, so the setting is gone before the scratch folder
    // object is.
    clearSamplesFolderSetting();
}

fs::path SampleFolder::file(const std::string& name) const {
    return rootPath / "so_samp" / name;
}

fs::path SampleFolder::stringFile(int take, int sample) const {
    // Takes count from 0 in code but from 1 in file names: sample 0, take 0 is O_E06_1.wav.
    return file(std::string(mFiles[sample]) + std::to_string(take + 1) + ".wav");
}

void SampleFolder::write(const std::string& name, std::size_t bytes, int seed) const {
    std::vector<char> content(bytes, 0x7F);
    for (std::size_t at = kSampleDataOffset; at < bytes; ++at) {
        const int frame = static_cast<int>((at - kSampleDataOffset) / 2);
        const uint16_t value = static_cast<uint16_t>(frameValue(seed, frame));
        // Low byte first. An odd size therefore ends on the low half of a frame, and a size within
        // the header skips the loop.
        content[at] = static_cast<char>((at - kSampleDataOffset) % 2 == 0 ? value & 0xFF : value >> 8);
    }
    std::ofstream(file(name), std::ios::binary | std::ios::trunc).write(content.data(), content.size());
}

void SampleFolder::writeString(int take, int sample, std::size_t bytes, int seed) const {
    write(stringFile(take, sample).filename().string(), bytes, seed);
}

void SampleLibraryTest::SetUp() {
    ASSERT_EQ(mMasterCount.load(), 0);
    ASSERT_EQ(mSampleMemory.load(), 0);
}

void SampleLibraryTest::TearDown() {
    // Engines local to a test body are already destroyed here, so a count left over means a leak.
    EXPECT_EQ(mMasterCount.load(), 0);
    EXPECT_EQ(mSampleMemory.load(), 0);
}
