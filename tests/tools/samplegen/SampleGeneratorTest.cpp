/*
 * Writes the synthetic sample library once into a scratch folder, then checks the files on disk
 * for size and header layout, for pitch and for repeatability. The suite set-up has to succeed
 * first, because the tests read the copy under "first"; the repeatability test adds a "second"
 * copy beside it. Pitch is measured from the decoded frames by comparing the phase of one
 * frequency term at two moments, which resolves far finer than a spectrum peak.
 */
#include "tools/samplegen/SampleGenerator.h"
#include "engine/SampleLibrary.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Decodes the 16-bit samples after the header. The cast restores the sign, so 0xFFFF becomes -1;
// an odd last byte is dropped, and a file that ends before the data offset gives an empty vector.
std::vector<double> frames(const std::vector<unsigned char>& bytes) {
    std::vector<double> out;
    for (std::size_t at = kSampleDataOffset; at + 1 < bytes.size(); at += 2) {
        out.push_back(static_cast<int16_t>(littleEndian(bytes, at, 2)));
    }
    return out;
}

// Hann-windowed DFT term at `frequency` over `length` frames from `start`, phase kept absolute.
std::complex<double> term(const std::vector<double>& x, int start, int length, double frequency) {
    std::complex<double> sum;
    for (int n = 0; n < length; ++n) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / length);
        // The phase counts from frame 0, not from `start`, so a tone exactly at `frequency` has
        // the same phase in both windows and only a frequency error shows as drift. `x` must hold
        // at least start + length frames.
        sum += window * x[start + n] *
               std::polar(1.0, -2.0 * std::numbers::pi * frequency * (start + n) / 44100.0);
    }
    return sum;
}

// The fundamental near `guess`, from the phase drift of its DFT term between two windows: first
// a short step to come within range, then a long one for precision.
double fundamental(const std::vector<double>& x, double guess) {
    double frequency = guess;
    // A drift is known only within half a turn, so a step of 441 frames covers errors up to 44100
    // / (2 * 441) = 50 Hz, and 22050 frames only up to 1 Hz but 50 times finer. The short step
    // must come first.
    for (int step : {441, 22050}) {
        const double drift = std::arg(term(x, 4410 + step, 4096, frequency) / term(x, 4410, 4096, frequency));
        frequency += drift * 44100.0 / (2.0 * std::numbers::pi * step);
    }
    return frequency;
}

// Takes count from 0 in the code and from 1 in the file names, so take 0 ends in "1.wav".
std::string fileName(int take, int sample) {
    return std::string(mFiles[sample]) + std::to_string(take + 1) + ".wav";
}

// The members are static because GoogleTest builds a new fixture object for each test, while the
// library is written once for the suite.
class SampleGeneratorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new ScratchFolder("skv_samplegen");
        root = scratch->path();
        ASSERT_TRUE(samplegen::writeLibrary((root / "first").string()));
    }
    static void TearDownTestSuite() {
        delete scratch;
        scratch = nullptr;
    }
    static fs::path file(const std::string& name) { return root / "first" / "so_samp" / name; }

    static ScratchFolder* scratch;
    static fs::path root;
};

ScratchFolder* SampleGeneratorTest::scratch = nullptr;
fs::path SampleGeneratorTest::root;

} // namespace

TEST_F(SampleGeneratorTest, WritesEveryFileWithItsDataAtByte46) {
    int withTail = 0;
    int withoutTail = 0;
    std::vector<std::string> names = {"palm_down.wav", "palm_up.wav"};
    for (int take = 0; take < kTakeCount; ++take) {
        for (int sample = 0; sample < kSampleCount; ++sample) {
            names.push_back(fileName(take, sample));
            const auto size = fs::file_size(file(fileName(take, sample)));
            // Sizes above 380000 bytes mark recordings with a tail. The two highest samples stay
            // below in both takes, so 96 - 4 = 92 files count as having one.
            EXPECT_EQ(size, 46u + 2u * samplegen::stringFileFrames(take, sample));
            (size > 380000 ? withTail : withoutTail) += 1;
        }
    }
    EXPECT_EQ(withTail, 92);
    EXPECT_GT(fs::file_size(file("O_D1_2.wav")), 380000u);
    EXPECT_LT(fs::file_size(file("O_E1_1.wav")), 380000u);
    EXPECT_LT(fs::file_size(file("O_FSS1_2.wav")), 380000u);
    // 96 string recordings and two palm files: a stray or missing file changes the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "first" / "so_samp"), fs::directory_iterator()),
              98);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes = readFileBytes(file(name));
        ASSERT_GT(bytes.size(), 46u);
        EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
        // The RIFF size leaves out its own tag and size field, 8 bytes. The data size leaves out
        // the whole header: 12 for RIFF and WAVE, 26 for the format chunk, 8 for the data tag and
        // size, 46 in all.
        EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
        EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(littleEndian(bytes, 16, 4), 18u);    // format chunk size
        EXPECT_EQ(littleEndian(bytes, 20, 2), 1u);     // PCM
        EXPECT_EQ(littleEndian(bytes, 22, 2), 1u);     // mono
        EXPECT_EQ(littleEndian(bytes, 24, 4), 44100u); // frames per second
        EXPECT_EQ(littleEndian(bytes, 28, 4), 88200u); // bytes per second
        EXPECT_EQ(littleEndian(bytes, 32, 2), 2u);     // bytes per frame
        EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);    // bits
        EXPECT_EQ(std::memcmp(bytes.data() + 38, "data", 4), 0);
        EXPECT_EQ(littleEndian(bytes, 42, 4), bytes.size() - 46);
    }
}

TEST_F(SampleGeneratorTest, EachRecordingSoundsThePitchOfItsFret) {
    EXPECT_EQ(samplegen::stringNote(0), 40);  // E2, string 6 open
    EXPECT_EQ(samplegen::stringNote(7), 54);  // string 6, fret 14
    EXPECT_EQ(samplegen::stringNote(8), 45);  // A2
    EXPECT_EQ(samplegen::stringNote(16), 50); // D3
    EXPECT_EQ(samplegen::stringNote(24), 55); // G3
    EXPECT_EQ(samplegen::stringNote(32), 59); // B3
    EXPECT_EQ(samplegen::stringNote(37), 69); // A4, the O_A2_ recording
    EXPECT_EQ(samplegen::stringNote(40), 64); // E4
    EXPECT_DOUBLE_EQ(samplegen::stringFrequency(37), 440.0);
    // Includes the lowest note (sample 0, note 40) and the highest (sample 47, note 78), where
    // rounding the string's period to whole samples would hurt most.
    for (int sample : {0, 7, 13, 22, 37, 45, 47}) {
        for (int take = 0; take < kTakeCount; ++take) {
            SCOPED_TRACE(fileName(take, sample));
            const double expected = samplegen::stringFrequency(sample);
            const double measured =
                fundamental(frames(readFileBytes(file(fileName(take, sample)))), expected);
            // 1200 cents make an octave, so 0.05 cents at 440 Hz is about 0.013 Hz.
            EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, 0.05); // cents
        }
    }
}

TEST_F(SampleGeneratorTest, SameBytesEveryTimeAndTheTakesDiffer) {
    ASSERT_TRUE(samplegen::writeLibrary((root / "second").string()));
    for (const auto& entry : fs::directory_iterator(root / "first" / "so_samp")) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(readFileBytes(entry.path()),
                  readFileBytes(root / "second" / "so_samp" / entry.path().filename()));
    }
    const std::vector<double> first = frames(readFileBytes(file("O_G03_1.wav")));
    const std::vector<double> second = frames(readFileBytes(file("O_G03_2.wav")));
    double difference = 0.0;
    for (std::size_t n = 0; n < 44100; ++n) {
        difference += std::abs(first[n] - second[n]);
    }
    // Mean absolute difference over the first second; 100 is one percent of the peak of 10000 that
    // the generator scales each recording to.
    EXPECT_GT(difference / 44100, 100.0);
}
