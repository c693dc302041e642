// End to end: a MIDI file rendered through the built plug-in module, loaded as a host loads it,
// on the synthetic sample library.

#include "tools/vsthost/Render.h"
#include "plugin/SkarvoldeGuitarProgram.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tests/render/AudioChecks.h"
#include "tests/support/BuiltPlugin.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/SmfWriter.h"
#include "tools/samplegen/SampleGenerator.h"
#include "tools/vsthost/MidiFile.h"
#include "tools/vsthost/VstHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The left channel of a stereo IEEE-float WAVE file, found by its chunks; empty for any other.
std::vector<float> readFloatWav(const std::string& path) {
    std::vector<float> left;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return left;
    }
    unsigned char head[12];
    bool stereoFloat = false;
    if (std::fread(head, 1, 12, file) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
        std::memcmp(head + 8, "WAVE", 4) == 0) {
        unsigned char chunk[8];
        while (std::fread(chunk, 1, 8, file) == 8) {
            const uint32_t size = littleEndian(chunk + 4, 4);
            if (std::memcmp(chunk, "data", 4) == 0) {
                float frame[2];
                for (uint32_t n = 0; stereoFloat && n < size / 8 && std::fread(frame, 4, 2, file) == 2; ++n) {
                    left.push_back(frame[0]);
                }
                break;
            }
            std::vector<unsigned char> body(size + size % 2);
            if (std::fread(body.data(), 1, body.size(), file) != body.size()) {
                break;
            }
            if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
                stereoFloat = littleEndian(body.data(), 2) == 3 && littleEndian(body.data() + 2, 2) == 2;
            }
        }
    }
    std::fclose(file);
    return left;
}

class Render : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new ScratchFolder("skv_render");
        ASSERT_TRUE(samplegen::writeLibrary(library().string()));
        setSamplesFolderSetting(library().string());
        module = new host::PluginModule(builtPluginPath());
    }
    static void TearDownTestSuite() {
        delete module;
        module = nullptr;
        clearSamplesFolderSetting();
        delete scratch;
        scratch = nullptr;
    }
    static const std::filesystem::path& library() { return scratch->path(); }

    // Writes the song as a file, plays it through a new instance and reads the WAV back.
    std::vector<float> render(const std::vector<uint8_t>& song, const char* name,
                              const std::vector<std::pair<int32_t, float>>& parameters = {}) {
        const std::string midi = (library() / (std::string(name) + ".mid")).string();
        const std::string wav = (library() / (std::string(name) + ".wav")).string();
        FILE* file = std::fopen(midi.c_str(), "wb");
        EXPECT_NE(file, nullptr) << midi;
        if (file == nullptr) {
            return {};
        }
        std::fwrite(song.data(), 1, song.size(), file);
        std::fclose(file);

        const host::MidiFile parsed = host::readMidiFile(midi);
        EXPECT_TRUE(parsed.valid) << parsed.error;
        EXPECT_TRUE(module->loaded()) << module->error();
        AEffect* effect = module->createInstance();
        EXPECT_NE(effect, nullptr);
        if (effect == nullptr) {
            return {};
        }
        host::dispatch(effect, vst::kPlugOpen);
        host::RenderOptions options;
        options.maxTailSeconds = 4.0;
        options.parameters = parameters;
        const host::Rendering audio = host::renderMessages(effect, parsed.messages, options);
        host::closeInstance(effect);
        EXPECT_TRUE(host::writeWav(wav, audio, options.sampleRate, false));
        return readFloatWav(wav);
    }

    static host::PluginModule* module;
    static ScratchFolder* scratch; // the library and the rendered files of this run
};

host::PluginModule* Render::module = nullptr;
ScratchFolder* Render::scratch = nullptr;

TEST_F(Render, AChordAndASingleNoteSoundWhereTheNotesSay) {
    // 480 ticks a quarter at 120 bpm: 960 ticks a second. Octave mode, key 33: A2 and A3.
    SmfTrack keys;
    keys.event(0, {0x90, 14, 100}).event(10, {0x80, 14, 0}).end();
    SmfTrack notes;
    notes.event(480, {0x90, 33, 110})
        .event(960, {0x80, 33, 0})
        .event(1920, {0x91, 76, 110}) // E3 on string 5, fret 7
        .event(960, {0x81, 76, 0})
        .end();
    const std::vector<float> audio = render(smfFile(1, 480, {keys, notes}), "chord_and_note");
    ASSERT_GT(audio.size(), frameAt(6.0));

    EXPECT_LT(peakIn(audio, 0.0, 0.5), 1e-6f);
    const std::size_t chord = onset(audio, 0.0);
    EXPECT_GE(seconds(chord), 0.5);
    EXPECT_LT(seconds(chord), 0.52);
    EXPECT_NEAR(fundamental(audio, 0.8), midiHz(45), midiHz(45) * 0.01);
    EXPECT_LT(peakIn(audio, 2.4, 3.4), 1e-4f); // released at 1.5 s

    const std::size_t note = onset(audio, 3.4);
    EXPECT_GE(seconds(note), 3.5);
    EXPECT_LT(seconds(note), 3.52);
    EXPECT_NEAR(fundamental(audio, 3.8), midiHz(52), midiHz(52) * 0.01);
    EXPECT_LT(peakIn(audio, 5.4, seconds(audio.size())), 1e-4f); // released at 4.5 s
}

TEST_F(Render, TheFileTempoMapPlacesTheNotes) {
    // Twice as fast from the start: the note at beat 2 sounds at 0.5 s.
    SmfTrack tempo;
    tempo.tempo(0, 250000).end();
    SmfTrack notes;
    notes.event(960, {0x90, 76, 110}).event(480, {0x80, 76, 0}).end();
    const std::vector<float> audio = render(smfFile(1, 480, {tempo, notes}), "tempo_map");
    const std::size_t note = onset(audio, 0.0);
    EXPECT_GE(seconds(note), 0.5);
    EXPECT_LT(seconds(note), 0.52);
}

TEST_F(Render, TheFullestChordsAtFullVelocityStayBelowFullScale) {
    // The three-string voicings (Open and Refused, plain and palm-muted), root on string 6 and on
    // string 5, every chord key at velocity 127, one a second; Gain 0 keeps the distortion off.
    struct Voicing {
        uint8_t articulationKey;
        uint8_t rootVelocity; // of key 18: 64 and up put the root on string 6, below on string 5
    };
    const Voicing voicings[] = {{12, 100}, {12, 40}, {13, 100}, {16, 100}, {16, 40}, {17, 40}};
    // 480 ticks a quarter at 120 bpm: each voicing takes its keyswitches and half a second, then
    // one chord a second, held for 0.6 s.
    constexpr uint8_t kFirstKey = 24;
    constexpr uint8_t kLastKey = 43;
    SmfTrack track;
    for (const Voicing& voicing : voicings) {
        track.event(&voicing == voicings ? 0 : 384, {0x90, voicing.articulationKey, 100})
            .event(0, {0x90, 18, voicing.rootVelocity})
            .event(10, {0x80, voicing.articulationKey, 0})
            .event(0, {0x80, 18, 0});
        for (int key = kFirstKey; key <= kLastKey; ++key) {
            const uint8_t note = static_cast<uint8_t>(key);
            track.event(key == kFirstKey ? 470 : 384, {0x90, note, 127}).event(576, {0x80, note, 0});
        }
    }
    track.end();
    const std::vector<float> audio = render(smfFile(0, 480, {track}), "fullest_chords", {{kGain, 0.0f}});
    constexpr int kChords = kLastKey - kFirstKey + 1;
    const double voicingSeconds = 0.5 + kChords;
    ASSERT_GT(audio.size(), frameAt(std::size(voicings) * voicingSeconds));

    float loudest = 0.0f;
    for (std::size_t v = 0; v < std::size(voicings); ++v) {
        for (int chord = 0; chord < kChords; ++chord) {
            SCOPED_TRACE(testing::Message() << "voicing " << v << ", key " << kFirstKey + chord);
            const double start = v * voicingSeconds + 0.5 + chord;
            const float peak = peakIn(audio, start, start + 1.0);
            // The chord sounded: the quietest peaks at about 0.11 with some takes; before it is silence.
            EXPECT_GT(peak, 0.01f);
            EXPECT_LT(peak, 1.0f);
            loudest = std::max(loudest, peak);
        }
    }
    EXPECT_GT(loudest, 0.4f); // and not far below it
}

} // namespace
