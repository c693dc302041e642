#pragma once

#include "editor/Gui.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CTextLabel.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"
#include "tests/editor/TestParent.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

// A resumed instrument on the fake clock whose editor is open in a window of the test's own.
template <typename Instrument = SkarvoldeGuitar> class OpenEditor : public ::testing::Test {
protected:
    static constexpr uint32_t kNow = 1000000;

    static intptr_t host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
        return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
    }

    void SetUp() override {
        os::installFakeClock(kNow);
        instrument = makeInstrument();
        instrument->resume();
        gui = instrument->gui;
        ASSERT_TRUE(gui->open(parent.window()));
    }
    void TearDown() override {
        instrument.reset();
        os::removeFakeClock();
    }
    virtual std::unique_ptr<Instrument> makeInstrument() { return std::make_unique<Instrument>(host); }

    static std::string text(const VSTGUI::CTextLabel* label) {
        char buffer[VSTGUI::CTextLabel::kTextCapacity];
        label->getText(buffer, sizeof buffer);
        return buffer;
    }
    // A left click at a point of the editor window, as the frame gets it.
    void click(VSTGUI::CCoord h, VSTGUI::CCoord v) {
        VSTGUI::CPoint where{h, v};
        gui->getFrame()->onMouseDown(where, VSTGUI::kLButton);
        gui->getFrame()->onMouseUp(where, 0);
    }
    void clickPlay() { click(620, 305); }

    TestParent parent;
    std::unique_ptr<Instrument> instrument;
    Gui* gui = nullptr;
};
