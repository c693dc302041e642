#pragma once

#include "tests/editor/EchoEffect.h"
#include "tests/editor/TestParent.h"

#include <gtest/gtest.h>
#include <memory>

// An instrument stand-in with its editor, and a window of the test's own to open it in. Each test
// starts with an empty host log.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        effect = std::make_unique<EchoEffect>();
        gui = effect->gui;
        HostLog::taken();
    }
    void TearDown() override {
        effect.reset();
        HostLog::taken();
    }
    // Opens the window and forgets what the host heard meanwhile.
    void open() {
        ASSERT_TRUE(gui->open(parent.window()));
        HostLog::taken();
    }

    TestParent parent;
    std::unique_ptr<EchoEffect> effect;
    Gui* gui = nullptr;
};
