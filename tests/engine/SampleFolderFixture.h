#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/ScratchFolder.h"

// The frame a fixture file holds at data frame `frame`; never 0, so zeros show where a buffer
// has no data from the file.
int16_t frameValue(int seed, int frame);

// Points the platform's samples-folder setting at a folder (Linux: the environment variable;
// Windows: the registry value in the 32-bit view), or removes it.
void setSamplesFolderSetting(const std::string& folder);
void clearSamplesFolderSetting();

// A sample library folder of the test's own, named by the setting while it lives.
class SampleFolder {
public:
    SampleFolder();
    ~SampleFolder();
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;

    const std::string& root() const { return rootText; }
    std::filesystem::path file(const std::string& name) const;
    std::filesystem::path stringFile(int take, int sample) const;

    // `bytes` bytes: 46 header bytes of 0x7F, then frameValue(seed, 0), frameValue(seed, 1), ...
    // cut off at the size.
    void write(const std::string& name, std::size_t bytes, int seed) const;
    void writeString(int take, int sample, std::size_t bytes, int seed) const;

private:
    ScratchFolder scratch{"skv_engine"};
    std::filesystem::path rootPath;
    std::string rootText;
};

// Keeps a file that exists from being opened for reading while it lives, where the platform
// allows it (a privileged user on Linux reads every file).
class UnreadableFile {
public:
    explicit UnreadableFile(const std::filesystem::path& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;
    bool unreadable() const;

private:
    std::filesystem::path path;
    void* handle = nullptr;
};

// Every test starts and ends with no engine and no sample data loaded.
class SampleLibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SampleFolder folder;
};
