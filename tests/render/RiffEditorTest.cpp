// End to end under wine: the built plug-in module in the test host, its editor open in a real
// window; a pattern is clicked in the list, play is clicked, and the host renders blocks at its
// tempo. The pattern's notes must sound on its beats and start over.
#include "tests/engine/SampleFolderFixture.h"
#include "tests/render/AudioChecks.h"
#include "tests/support/BuiltPlugin.h"
#include "tests/support/ScratchFolder.h"
#include "tests/tools/SmfWriter.h"
#include "tools/samplegen/SampleGenerator.h"
#include "tools/vsthost/Render.h"
#include "tools/vsthost/VstHost.h"
#include "tools/vsthost/windows/EditorWindow.h"

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;
constexpr double kTempo = 120.0;
// 960 ticks a quarter note at 27.56 samples a tick at 100 beats per minute.
constexpr double kBeat = 960 * 27.56 * 100.0 / kTempo;
constexpr int kBeatNotes[] = {76, 79, 83, 86};

// Four short single notes, one on each beat of a bar, and a keyswitch that closes the bar, so
// that the pattern starts over on the next bar.
std::vector<uint8_t> beatsPattern() {
    SmfTrack track;
    uint32_t last = 0;
    for (int beat = 0; beat < 4; ++beat) {
        const uint8_t note = static_cast<uint8_t>(kBeatNotes[beat]);
        track.event(beat * 960 - last, {0x90, note, 110}).event(240, {0x80, note, 0});
        last = beat * 960 + 240;
    }
    track.event(3830 - last, {0x90, 12, 100}).event(10, {0x80, 12, 0}).end();
    return smfFile(0, 960, {track});
}

// The first rise above the threshold near a place, after a stretch below it.
std::size_t onsetNear(const std::vector<float>& audio, double expected) {
    const std::size_t from = static_cast<std::size_t>(std::max(0.0, expected - 3 * kBlock));
    return onset(audio, seconds(from), 0.01f);
}

class RiffInTheEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(samplegen::writeLibrary(scratch.path().string()));
        const std::filesystem::path patterns = scratch.path() / "riff_patterns";
        std::filesystem::create_directories(patterns);
        const std::vector<uint8_t> pattern = beatsPattern();
        FILE* file = std::fopen((patterns / "rock_beats.mid").string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(pattern.data(), 1, pattern.size(), file);
        std::fclose(file);
        setSamplesFolderSetting(scratch.path().string());
        host::settings().tempo = kTempo;
        host::settings().timeInfo = true;
    }
    void TearDown() override { clearSamplesFolderSetting(); }

    // Clicks the list row that shows the name; false when the list holds no such row.
    static bool clickRow(host::EditorWindow& window, const char* name) {
        HWND list = FindWindowExA(window.editorWindow(), nullptr, WC_LISTVIEWA, nullptr);
        LVFINDINFOA find{};
        find.flags = LVFI_STRING;
        find.psz = name;
        const LRESULT row =
            SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find));
        if (list == nullptr || row < 0) {
            return false;
        }
        RECT place{};
        place.left = LVIR_BOUNDS;
        SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&place));
        POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
        MapWindowPoints(list, window.editorWindow(), &middle, 1);
        window.click(middle.x, middle.y);
        return true;
    }

    ScratchFolder scratch{"skv_riff_editor"};
};

} // namespace

TEST_F(RiffInTheEditor, TheChosenPatternPlaysOnTheBeatAtTheHostTempoAndStartsOver) {
    host::PluginModule module(builtPluginPath());
    ASSERT_TRUE(module.loaded()) << module.error();
    AEffect* effect = module.createInstance();
    ASSERT_NE(effect, nullptr);
    host::dispatch(effect, vst::kPlugOpen);
    host::RenderOptions options;
    options.blockSize = kBlock;
    options.parameters = {{0, 0.0f}, {13, 0.0f}}; // short releases, no humanised timing
    host::startProcessing(effect, options);

    host::Rendering audio;
    std::size_t pressed = 0; // the block of the press, in which tick 0 sounds
    {
        host::EditorWindow window(effect);
        ASSERT_TRUE(window.editorOpen());
        window.runFrames(5); // the list fills at its first paint
        ASSERT_TRUE(clickRow(window, "rock_beats.mid"));
        window.runFrames(3);
        for (int block = 0; block < 8; ++block) {
            host::renderBlock(effect, kBlock, audio);
        }
        EXPECT_LT(audio.peak, 1e-6f) << "a choice alone plays nothing";
        window.click(622, 306); // play
        window.runFrames(3);
        pressed = audio.left.size() / kBlock;
        for (int block = 0; block < 2 * 174 + 8; ++block) {
            host::renderBlock(effect, kBlock, audio);
            if (block % 8 == 0) {
                window.runFrames(1); // the host's window keeps its messages going meanwhile
            }
        }
    }
    host::stopProcessing(effect);
    host::closeInstance(effect);

    // The pattern begins with the block after the press; tick 0 already sounded in the press's
    // block. It starts over in the block after its last note event (tick 3840, 172.25 blocks in).
    const double start = (pressed + 1.0) * kBlock;
    const double rounds[] = {start, start + 173.0 * kBlock};
    for (int round = 0; round < 2; ++round) {
        for (int beat = 0; beat < 4; ++beat) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", beat " << beat);
            double expected = rounds[round] + beat * kBeat;
            if (round == 0 && beat == 0) {
                expected = pressed * kBlock;
            }
            const std::size_t heard = onsetNear(audio.left, expected);
            EXPECT_NEAR(static_cast<double>(heard), expected, kBlock / 4.0);
            const double pitch = fundamental(audio.left, seconds(heard) + 0.02, 0.08);
            EXPECT_NEAR(pitch, midiHz(kBeatNotes[beat] - 24), midiHz(kBeatNotes[beat] - 24) * 0.02);
        }
    }
}
