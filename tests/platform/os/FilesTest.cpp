/*
 * Checks file sizes and offset reads against a scratch file of known bytes that SetUp writes anew
 * for each test. Sizes report failure as -1, while reads report it as 0 bytes.
 */
#include "platform/os/Files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/ScratchFolder.h"
#include <string>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = scratch.path();
        file = (folder / "bytes.bin").string();
        std::ofstream out(file, std::ios::binary);
        // Each byte is the low byte of its offset, so offset 46 holds 46 and offset 1000 holds
        // 232.
        for (int i = 0; i < 1001; ++i) {
            out.put(static_cast<char>(i & 0xFF));
        }
    }
    ScratchFolder scratch{"skv_files"};
    fs::path folder;
    std::string file;
};

} // namespace

TEST_F(FilesTest, SizeOfFileFolderAndMissingPath) {
    EXPECT_EQ(os::fileSize(file.c_str()), 1001);
    EXPECT_EQ(os::fileSize(folder.string().c_str()), -1);
    EXPECT_EQ(os::fileSize((folder / "missing.wav").string().c_str()), -1);
    EXPECT_EQ(os::fileSize(nullptr), -1);
}

TEST_F(FilesTest, ReadsFromAnOffsetAndStopsAtTheEnd) {
    unsigned char bytes[2000];
    std::fill(std::begin(bytes), std::end(bytes), 0xAA);
    // The buffer is larger than the remainder, so the result is the 955 bytes left.
    EXPECT_EQ(os::readFile(file.c_str(), 46, bytes, sizeof bytes), 1001u - 46u);
    EXPECT_EQ(bytes[0], 46);
    EXPECT_EQ(bytes[1001 - 46 - 1], (1000 & 0xFF));
    EXPECT_EQ(bytes[1001 - 46], 0xAA); // nothing written past what the file holds
}

TEST_F(FilesTest, ReadsNothingPastTheEndOrFromMissingFiles) {
    unsigned char bytes[16] = {};
    // An offset past the end gives the same 0 as a missing file or a folder.
    EXPECT_EQ(os::readFile(file.c_str(), 5000, bytes, sizeof bytes), 0u);
    EXPECT_EQ(os::readFile((folder / "missing").string().c_str(), 0, bytes, sizeof bytes), 0u);
    EXPECT_EQ(os::readFile(folder.string().c_str(), 0, bytes, sizeof bytes), 0u);
}
