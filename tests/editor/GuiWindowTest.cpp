// The editor in a real window of a host, with its message loop: Windows only (under wine with an X
// display in the test runs).
#include "editor/EditorTags.h"
#include "platform/gui/CBaseObject.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COnOffButton.h"
#include "tests/editor/EchoEffect.h"
#include "tools/vsthost/VstHost.h"
#include "tools/vsthost/windows/EditorWindow.h"

#include <psapi.h>

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Hosts the editor in a real window and checks it from outside: mouse input goes in through the
// host window, and the results are read from the effect's values, the HostLog and captured pixels.
class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        effect = std::make_unique<EchoEffect>();
        window = std::make_unique<host::EditorWindow>(effect->getAeffect());
        ASSERT_TRUE(window->editorOpen());
        // Lets the work of opening finish before the log is emptied, so that tests see only their
        // own calls.
        window->runFrames(3);
        HostLog::taken();
    }
    void TearDown() override {
        // The window was made from the effect's AEffect record, so it has to go while that record
        // still exists.
        window.reset();
        effect.reset();
    }
    // Pixels of a rectangle that differ between two captures.
    static int changedPixels(const host::Capture& before, const host::Capture& after, int left, int top,
                             int right, int bottom) {
        // The right and bottom edges are excluded: 230, 120, 280, 170 compares 50 * 50 = 2500
        // pixels.
        int changed = 0;
        for (int v = top; v < bottom; ++v) {
            for (int h = left; h < right; ++h) {
                changed += before.at(h, v) != after.at(h, v) ? 1 : 0;
            }
        }
        return changed;
    }

    std::unique_ptr<EchoEffect> effect;
    std::unique_ptr<host::EditorWindow> window;
};

} // namespace

TEST_F(EditorWindowTest, WindowHasTheEditorsSize) {
    EXPECT_EQ(window->width(), 775);
    EXPECT_EQ(window->height(), 362);
    RECT client;
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    GetClientRect(window->editorWindow(), &client);
    EXPECT_EQ(client.right, 775);
    EXPECT_EQ(client.bottom, 362);
    EXPECT_EQ(GetParent(window->editorWindow()), window->hostWindow());
    EXPECT_TRUE(effect->gui->isOpen());
}

TEST_F(EditorWindowTest, KnobDragReachesTheInstrumentAndTheHost) {
    const host::Capture before = window->capture();
    window->drag(255, 145, 255, 115, 6); // Release: 30 pixels up
    window->runFrames(5);
    EXPECT_FLOAT_EQ(effect->values[0].load(), 0.2f);
    EXPECT_FLOAT_EQ(effect->gui->releaseKnob->getValue(), 0.2f);
    const std::vector<std::string> calls = HostLog::taken();
    // Windows can merge waiting mouse moves, so the number of automate calls is left open; at
    // least one must stand between begin and end.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "begin 0");
    EXPECT_EQ(calls[calls.size() - 2], "automate 0 0.2");
    EXPECT_EQ(calls.back(), "end 0");
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        // rfind with position 0 matches only at the start of the text, so this is a prefix test.
        // The index must be 0 in each call of the drag.
        EXPECT_EQ(calls[i].rfind("automate 0 ", 0), 0u) << calls[i];
    }
    EXPECT_GT(changedPixels(before, window->capture(), 230, 120, 280, 170), 0) << "the handle moved";
}

TEST_F(EditorWindowTest, HostParameterChangeMovesTheKnob) {
    const host::Capture before = window->capture();
    AEffect* record = effect->getAeffect();
    // Goes through the function pointer in the record, the way a host calls the effect, and not
    // through the C++ method.
    record->setParameter(record, 3, 1.0f); // High, as the host's automation sets it
    window->runFrames(3);
    EXPECT_EQ(effect->gui->highKnob->getValue(), 1.0f);
    const host::Capture after = window->capture();
    EXPECT_GT(changedPixels(before, after, 309, 200, 359, 250), 0);
    // The knob starts at 200, so the strip down to 190 lies wholly above it and must keep its
    // pixels.
    EXPECT_EQ(changedPixels(before, after, 0, 0, 775, 190), 0) << "nothing else was drawn anew";
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{});
}

TEST_F(EditorWindowTest, PlayClickReportsItsTagOnly) {
    window->click(622, 306);
    window->runFrames(3);
    EXPECT_EQ(HostLog::taken(), (std::vector<std::string>{"begin 106", "automate 106 1", "end 106"}));
    EXPECT_EQ(effect->gui->getParameter(kTagPlay), 1.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(effect->values[i].load(), 0.0f) << i;
    }
}

TEST_F(EditorWindowTest, CategoryButtonSetToZeroWritesTheState) {
    // A category value set from the instrument's side is reported to the host without begin and
    // end, unlike the click in the test above.
    effect->gui->setParameter(kTagPop, 0.0f);
    window->runFrames(2);
    EXPECT_EQ(effect->state.popFilter, 0);
    EXPECT_EQ(effect->gui->popButton->getValue(), 0.0f);
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{"automate 110 0"});
}

TEST_F(EditorWindowTest, CaptureShowsTheArtworkWithTheControls) {
    // Index 3 must stay at 1.0, because the handle check at the end of this test looks for
    // highKnob at that position.
    const float values[16] = {0.42f, 1.0f,  0.85f, 1.0f, 0.0f, 0.08f, 0.22f, 0.2f,
                              0.15f, 0.35f, 1.0f,  0.0f, 1.0f, 0.3f,  0.5f,  0.6f};
    AEffect* record = effect->getAeffect();
    for (int i = 0; i < 16; ++i) {
        record->setParameter(record, i, values[i]);
    }
    effect->setParameter(kTagMemory, 57.9f);
    effect->setParameter(kTagRootString, 0.0f);
    effect->setParameter(kTagArticulation, 3.0f);
    effect->setParameter(kTagSoloMode, 1.0f);
    effect->setParameter(kTagFret, 6.0f);
    // Switches metalButton off and the other three on, so that the picture shows both states.
    for (int tag = kTagRock; tag <= kTagMelody; ++tag) {
        effect->gui->setParameter(tag, tag == kTagMetal ? 0.0f : 1.0f);
    }
    window->click(622, 306);
    window->runFrames(5);
    const host::Capture capture = window->capture();
    ASSERT_EQ(capture.width, 775);
    ASSERT_TRUE(host::writeBitmapFile(capture, SKARVOLDE_CAPTURE_PATH));
    std::printf("editor capture: %s\n", SKARVOLDE_CAPTURE_PATH);
    RecordProperty("capture", SKARVOLDE_CAPTURE_PATH);

    // Where no view draws, the window shows the background bitmap as it is.
    HBITMAP background = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(9), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(background, nullptr);
    HDC device = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(device, background);
    for (const POINT& at :
         {POINT{2, 2}, POINT{40, 20}, POINT{480, 180}, POINT{687, 33}, POINT{565, 327}, POINT{772, 360}}) {
        const COLORREF pixel = GetPixel(device, at.x, at.y);
        // A COLORREF holds red in its lowest byte, while the capture has red on top, so the bytes
        // are reordered: red 147, green 106, blue 0 becomes 0x936A00.
        const uint32_t expected = (GetRValue(pixel) << 16) | (GetGValue(pixel) << 8) | GetBValue(pixel);
        EXPECT_EQ(capture.at(at.x, at.y), expected) << at.x << "," << at.y;
    }
    // A bitmap can't be deleted while it is selected into a device context, so the previous one is
    // put back first.
    SelectObject(device, previous);
    DeleteDC(device);
    DeleteObject(background);
    // The top left corner of memoryLabel; its frame colour 147, 106, 0 is 0x93, 0x6A, 0x00.
    EXPECT_EQ(capture.at(374, 1), 0x936A00u) << "the status label's frame";
    EXPECT_EQ(capture.at(400, 10), 0x000000u) << "the status label's back";
    // The handle is 8 by 8, so 4 pixels in from its corner is its middle. The other point lies 26
    // pixels below that, off the handle.
    const VSTGUI::CPoint handle = effect->gui->highKnob->handlePosition(1.0f);
    EXPECT_NE(capture.at(handle.h + 4, handle.v + 4), capture.at(handle.h + 4, handle.v + 30));
}

TEST_F(EditorWindowTest, OpenCloseCyclesDoNotGrow) {
    AEffect* record = effect->getAeffect();
    HWND parent = window->hostWindow();
    // The cycles start and end closed, so the counts before and after are taken in the same state.
    window->closeEditor();
    const auto cycle = [&] {
        // The host window is passed as the parent, and one frame runs so that the editor works in
        // its window before it closes.
        host::dispatch(record, vst::kPlugEditOpen, 0, 0, parent);
        window->runFrames(1);
        host::dispatch(record, vst::kPlugEditClose);
    };
    const auto gdiObjects = [] { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); };
    // Private bytes where the system counts them (wine leaves them 0), else the committed bytes.
    const auto privateBytes = [] {
        PROCESS_MEMORY_COUNTERS_EX counters{};
        // cb tells the call that the larger structure was passed, which is why the cast to the
        // base type works.
        counters.cb = sizeof counters;
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters);
        return static_cast<long long>(counters.PrivateUsage != 0 ? counters.PrivateUsage
                                                                 : counters.PagefileUsage);
    };
    // Warm-up: memory that is set up once and then kept is in place before the first measurement.
    for (int i = 0; i < 20; ++i) {
        cycle();
    }
    const int32_t objectsBefore = VSTGUI::CBaseObject::liveObjects();
    const DWORD gdiBefore = gdiObjects();
    const long long bytesBefore = privateBytes();
    for (int i = 0; i < 200; ++i) {
        cycle();
    }
    const DWORD gdiAfter = gdiObjects();
    const long long bytesAfter = privateBytes();
    std::printf(
        "200 open/close cycles: GDI objects %lu -> %lu, private bytes %lld -> %lld, kit objects %d -> %d\n",
        gdiBefore, gdiAfter, bytesBefore, bytesAfter, objectsBefore, VSTGUI::CBaseObject::liveObjects());
    EXPECT_EQ(VSTGUI::CBaseObject::liveObjects(), objectsBefore);
    // The counts are unsigned, so the allowance is added on the right; a subtraction would wrap if
    // the number had fallen.
    EXPECT_LE(gdiAfter, gdiBefore + 2); // wine counts no GDI objects: 0 both times
    // A counter stuck at 0 would pass the growth check below without measuring anything.
    EXPECT_GT(bytesBefore, 0);
    // 2 MiB over 200 cycles allows about 10 KB for each, so a larger steady leak fails.
    EXPECT_LT(bytesAfter - bytesBefore, 2 * 1024 * 1024);
}
