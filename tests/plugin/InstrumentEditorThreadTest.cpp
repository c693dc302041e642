// The host's audio thread renders blocks, each with the riff player's step and the editor refresh,
// while its GUI thread opens and closes the editor and clicks play and a category button.
#include "editor/Gui.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/COnOffButton.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/editor/TestParent.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

void click(Gui& gui, VSTGUI::CCoord h, VSTGUI::CCoord v) {
    VSTGUI::CPoint where{h, v};
    gui.getFrame()->onMouseDown(where, VSTGUI::kLButton);
    gui.getFrame()->onMouseUp(where, 0);
}

} // namespace

TEST(InstrumentEditorThreads, BlocksGoOnWhileTheEditorOpensClosesAndIsClicked) {
    os::installFakeClock(1000);
    auto instrument = std::make_unique<SkarvoldeGuitar>(host);
    instrument->resume();
    Gui& gui = *instrument->gui;
    TestParent parent;
    std::atomic<bool> running{true};
    std::atomic<long> blocks{0};
    std::atomic<long> pushedBlocks{0};

    std::thread audio([&] {
        std::vector<float> left(128), right(128);
        float* outputs[2] = {left.data(), right.data()};
        while (running.load()) {
            os::advanceFakeClock(150); // every throttle step of the refresh comes round
            instrument->processReplacing(nullptr, outputs, 128);
            if (gui.statesPushed) {
                pushedBlocks.fetch_add(1);
            }
            blocks.fetch_add(1);
        }
    });

    auto letBlocksPass = [&](long count) {
        const long seen = blocks.load();
        while (blocks.load() < seen + count) {
            gui.idle();
            std::this_thread::yield();
        }
    };
    constexpr int kCycles = 60;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_TRUE(gui.open(parent.window()));
        letBlocksPass(2);     // the buttons show the filters from the first block on
        click(gui, 620, 305); // play
        click(gui, 620, 260); // rock off
        letBlocksPass(3);
        click(gui, 620, 260); // and on again
        gui.close();
        letBlocksPass(2); // the player takes note of the closed window
    }
    running.store(false);
    audio.join();

    EXPECT_GE(blocks.load(), 7 * kCycles);
    EXPECT_GE(pushedBlocks.load(), 2 * kCycles) << "each opening got the filters";
    EXPECT_FALSE(gui.statesPushed);
    EXPECT_EQ(gui.patternPlaying, 0);
    os::removeFakeClock();
}
