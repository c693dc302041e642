// End to end: a MIDI file rendered through the built plug-in module, loaded as a host loads it,
// on the synthetic sample library.

#include "tools/vsthost/Render.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tests/render/AudioChecks.h"
#include "tests/support/BuiltPlugin.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/SmfWriter.h"
#include "tools/samplegen/SampleGenerator.h"
#include "tools/vsthost/MidiFile.h"
#include "tools/vsthost/VstHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

std::vector<float> readFloatWav(const std::string& path) {
    std::vector<float> left;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return left;
    }
    unsigned char header[44];
    if (std::fread(header, 1, 44, file) == 44 && header[20] == 3 && header[22] == 2) {
        float frame[2];
        while (std::fread(frame, sizeof(float), 2, file) == 2) {
            left.push_back(frame[0]);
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
    std::vector<float> render(const std::vector<uint8_t>& song, const char* name) {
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

} // namespace
