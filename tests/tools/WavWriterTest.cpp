// The render mode's WAVE files, byte by byte: the float form with the format extension and the
// fact chunk that readers look for, the 16-bit form as plain PCM.

#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"
#include "tools/vsthost/Render.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The size is compared first, so a file that is too short answers false instead of being read past
// its end.
bool tagAt(const std::vector<unsigned char>& bytes, std::size_t at, const char* tag) {
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// One output form and the header values it must produce.
struct Form {
    const char* name;
    bool pcm16;
    float rate;
    uint32_t formatBytes;
    uint32_t formatTag;
    uint32_t bitsPerSample;
    // RIFF header 12, fmt chunk 8 + 18, fact chunk 12 and data header 8 make 58; with a 16-byte
    // fmt chunk and no fact chunk it is 44.
    std::size_t dataAt; // first byte of the samples
};

void PrintTo(const Form& form, std::ostream* out) {
    *out << form.name;
}

const Form kForms[] = {
    {"float_44100", false, 44100.0f, 18, 3, 32, 58},
    {"float_96000", false, 96000.0f, 18, 3, 32, 58},
    {"pcm16_44100", true, 44100.0f, 16, 1, 16, 44},
    {"pcm16_48000", true, 48000.0f, 16, 1, 16, 44},
};

class WavWriter : public ::testing::TestWithParam<Form> {
protected:
    // Three frames: within range, at full scale, beyond it.
    static host::Rendering audio() {
        host::Rendering rendering;
        // The channels differ in every frame, so swapped or wrongly interleaved channels show.
        rendering.left = {0.5f, 1.0f, 1.5f};
        rendering.right = {-0.25f, -1.0f, -2.0f};
        return rendering;
    }

    ScratchFolder scratch{"skv_wav"};
};

TEST_P(WavWriter, WritesTheChunksOfItsForm) {
    const Form& form = GetParam();
    const std::string path = (scratch.path() / "out.wav").string();
    ASSERT_TRUE(host::writeWav(path, audio(), form.rate, form.pcm16));
    const std::vector<unsigned char> bytes = readFileBytes(path);
    // Two channels of bits / 8 bytes each: 8 bytes a frame for floats, 4 for 16 bits.
    const uint32_t bytesPerFrame = form.bitsPerSample / 4;
    // Must stop the test on a mismatch, because littleEndian reads without a bounds check. The
    // sizes are 58 + 24 = 82 and 44 + 12 = 56 bytes.
    ASSERT_EQ(bytes.size(), form.dataAt + 3 * bytesPerFrame);

    EXPECT_TRUE(tagAt(bytes, 0, "RIFF"));
    // The RIFF size leaves out its own tag and size field, 8 bytes.
    EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_TRUE(tagAt(bytes, 8, "WAVE"));
    EXPECT_TRUE(tagAt(bytes, 12, "fmt "));
    EXPECT_EQ(littleEndian(bytes, 16, 4), form.formatBytes);
    EXPECT_EQ(littleEndian(bytes, 20, 2), form.formatTag);
    EXPECT_EQ(littleEndian(bytes, 22, 2), 2u); // stereo
    EXPECT_EQ(littleEndian(bytes, 24, 4), static_cast<uint32_t>(form.rate));
    EXPECT_EQ(littleEndian(bytes, 28, 4), static_cast<uint32_t>(form.rate) * bytesPerFrame);
    EXPECT_EQ(littleEndian(bytes, 32, 2), bytesPerFrame);
    EXPECT_EQ(littleEndian(bytes, 34, 2), form.bitsPerSample);
    // The fmt body starts at byte 20, so the next chunk is at 38 for floats and at 36 for 16 bits.
    std::size_t at = 20 + form.formatBytes;
    if (!form.pcm16) {
        EXPECT_EQ(littleEndian(bytes, 36, 2), 0u); // no extension follows
        EXPECT_TRUE(tagAt(bytes, at, "fact"));
        EXPECT_EQ(littleEndian(bytes, at + 4, 4), 4u);
        EXPECT_EQ(littleEndian(bytes, at + 8, 4), 3u); // frames
        // An 8-byte chunk header and the 4-byte frame count.
        at += 12;
    }
    EXPECT_TRUE(tagAt(bytes, at, "data"));
    EXPECT_EQ(littleEndian(bytes, at + 4, 4), 3 * bytesPerFrame);
    EXPECT_EQ(at + 8, form.dataAt);
}

TEST_P(WavWriter, KeepsFloatsWholeAndClampsSixteenBits) {
    const Form& form = GetParam();
    const std::string path = (scratch.path() / "out.wav").string();
    ASSERT_TRUE(host::writeWav(path, audio(), form.rate, form.pcm16));
    const std::vector<unsigned char> bytes = readFileBytes(path);
    ASSERT_EQ(bytes.size(), form.dataAt + 3 * form.bitsPerSample / 4);
    const host::Rendering written = audio();
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Samples are interleaved: even i is left, odd i is right, and i / 2 is the frame.
        const float sample = i % 2 == 0 ? written.left[i / 2] : written.right[i / 2];
        if (form.pcm16) {
            // The scale is 32767 on both sides: 0.5 gives 16383.5, rounded to 16384, and -0.25
            // gives -8191.75, rounded to -8192. Values beyond full scale are held at ±32767, so
            // -32768 does not occur here.
            const int expected[6] = {16384, -8192, 32767, -32767, 32767, -32767};
            // The cast brings back the sign: the bytes of -8192 read as 57344 before it.
            EXPECT_EQ(static_cast<int16_t>(littleEndian(bytes, form.dataAt + 2 * i, 2)), expected[i]);
        } else {
            const uint32_t bits = littleEndian(bytes, form.dataAt + 4 * i, 4);
            float value;
            // Copies the bit pattern, since a conversion would turn the integer's value into a
            // float. The comparison is exact, so 1.5 and -2.0 must come through unclamped.
            std::memcpy(&value, &bits, 4);
            EXPECT_EQ(value, sample);
        }
    }
}

TEST(WavWriterFailure, AnswersFalseWhereTheFileCannotBeMade) {
    ScratchFolder scratch{"skv_wav"};
    // The parent folder is missing, and writeWav is expected to fail rather than create it.
    const std::string path = (scratch.path() / "no_such_folder" / "out.wav").string();
    EXPECT_FALSE(host::writeWav(path, host::Rendering{}, 44100.0f, false));
}

INSTANTIATE_TEST_SUITE_P(Forms, WavWriter, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& info) { return info.param.name; });

} // namespace
