#include "editor/EditorTags.h"
#include "platform/gui/CBaseObject.h"
#include "platform/gui/CTextLabel.h"
#include "tests/editor/EchoEffect.h"
#include "tests/editor/TestParent.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

// The instrument's audio thread keeps calling into the editor while the GUI thread opens, draws
// and closes the window: no call may find a half-built or destroyed object.
TEST(EditorThreads, AudioThreadCallsWhileTheWindowOpensAndCloses) {
    const int32_t liveBefore = VSTGUI::CBaseObject::liveObjects();
    auto* effect = new EchoEffect;
    Gui* gui = effect->gui;
    TestParent parent;
    std::atomic<bool> running{true};
    std::atomic<long> rounds{0};
    std::atomic<long> sawOpen{0};

    std::thread audio([&] {
        char path[64];
        while (running.load()) {
            const long round = rounds.fetch_add(1);
            const float value = static_cast<float>(round % 100) / 100.0f;
            for (int index = 0; index < 16; ++index) {
                effect->setParameter(index, value);
            }
            gui->soundActive = (round & 1) != 0;
            for (int index = kTagMemory; index <= kTagRootString; ++index) {
                effect->setParameter(index, static_cast<float>(round % 6));
            }
            for (int index = kTagRock; index <= kTagMelody; ++index) {
                gui->setParameter(index, static_cast<float>(round & 1));
            }
            float sum = 0.0f;
            for (int index : {0, 10, 13, kTagPlay, kTagRock, kTagMelody}) {
                sum += gui->getParameter(index);
            }
            // The refresh's test of the status labels, as the instrument makes it.
            if (gui->isOpen() &&
                std::atomic_ref<VSTGUI::CTextLabel*>(gui->fretLabel).load(std::memory_order_acquire) &&
                gui->getDragFile() != nullptr) {
                sawOpen.fetch_add(1);
            }
            std::snprintf(path, sizeof path, "C:\\riffs\\pattern%ld.mid", round);
            gui->setDragFile(path);
            EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
            EXPECT_GE(sum, 0.0f);
        }
    });

    constexpr int kCycles = 100;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_TRUE(gui->open(parent.window()));
        const long seen = rounds.load();
        for (int frame = 0; frame < 3 || rounds.load() < seen + 2; ++frame) {
            gui->idle();
            std::this_thread::yield();
        }
        gui->close();
    }
    running.store(false);
    audio.join();
    ASSERT_TRUE(gui->open(parent.window()));
    delete effect; // with the window open

    EXPECT_GT(rounds.load(), kCycles);
    EXPECT_GT(sawOpen.load(), 0) << "the audio thread never met an open window";
    EXPECT_EQ(VSTGUI::CBaseObject::liveObjects(), liveBefore);
    HostLog::taken();
}

// The instrument's refresh pushes the category filters once it sees the window open, and counts
// them as shown: from the moment the window counts as open, the editor takes what it is sent.
TEST(EditorThreads, AWindowThatCountsAsOpenTakesTheFirstValueSentToIt) {
    auto* effect = new EchoEffect;
    Gui* gui = effect->gui;
    TestParent parent;
    std::atomic<int> cycle{-1};
    std::atomic<int> answered{-1};
    std::atomic<bool> running{true};
    std::atomic<int> lost{0};

    std::thread audio([&] {
        int seen = -1;
        while (running.load()) {
            const int now = cycle.load();
            if (now == seen || !gui->isOpen()) {
                continue;
            }
            seen = now;
            gui->setParameter(kTagMetal, 1.0f);
            if (gui->getParameter(kTagMetal) != 1.0f) {
                lost.fetch_add(1);
            }
            answered.store(now);
        }
    });

    constexpr int kCycles = 300;
    for (int n = 0; n < kCycles; ++n) {
        cycle.store(n);
        ASSERT_TRUE(gui->open(parent.window()));
        while (answered.load() != n) {
            std::this_thread::yield();
        }
        gui->close();
    }
    running.store(false);
    audio.join();
    delete effect;
    EXPECT_EQ(lost.load(), 0) << "of " << kCycles << " openings";
    HostLog::taken();
}
