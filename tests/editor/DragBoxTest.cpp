// The drag box and what its drag hands over, apart from the system's drag and drop (that is
// DragSourceWindowTest, Windows); and the web-page label.
#include "editor/CCustomTextLabel.h"
#include "editor/CCustomTextLabel2.h"
#include "editor/DragTransfer.h"
#include "editor/EditorTags.h"
#include "platform/gui/CFrame.h"
#include "tests/editor/EditorTest.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace VSTGUI;

namespace {

// Puts four bytes together with the lowest first, whatever the byte order of the machine. The top
// byte is made unsigned before its shift, because a value of 0x80 or more shifted by 24 does not
// fit a signed int.
uint32_t littleEndian32(const std::vector<unsigned char>& block, std::size_t at) {
    return block[at] | block[at + 1] << 8 | block[at + 2] << 16 | static_cast<uint32_t>(block[at + 3]) << 24;
}

} // namespace

TEST(DropFiles, OneEightBitNameAfterTheHeaderAndTwoZeros) {
    // Three lengths: an ordinary path, an empty one, and the longest that the drag box can hold
    // beside its closing zero.
    for (const std::string& path : {std::string("C:\\samples\\riff_patterns\\rock1.mid"), std::string(),
                                    std::string(CCustomTextLabel::kDragFileSize - 1, 'p')}) {
        SCOPED_TRACE(path.size());
        const std::size_t n = path.size();
        // 20 bytes of header, the name and two zeros, so even an empty path takes 22 bytes.
        ASSERT_EQ(dropFilesSize(n), n + 22);
        // The filling is not zero, so each zero found below must have been written by
        // writeDropFiles.
        std::vector<unsigned char> block(dropFilesSize(n), 0xAB);
        writeDropFiles(block.data(), path.data(), n);
        // The five fields are those of the Windows DROPFILES structure: the offset of the names,
        // the drop point's x and y, the non-client flag and the wide-character flag.
        EXPECT_EQ(littleEndian32(block, 0), 20u) << "the names begin after the header";
        EXPECT_EQ(littleEndian32(block, 4), 0u);
        EXPECT_EQ(littleEndian32(block, 8), 0u);
        EXPECT_EQ(littleEndian32(block, 12), 1u);
        EXPECT_EQ(littleEndian32(block, 16), 0u) << "8-bit names";
        EXPECT_EQ(std::string(block.begin() + 20, block.begin() + 20 + n), path);
        EXPECT_EQ(block[20 + n], 0) << "the name's end";
        EXPECT_EQ(block[21 + n], 0) << "the list's end";
    }
}

TEST(EnumCursor, HandsOutUntilTheLastEntry) {
    EnumCursor cursor(1);
    // available only tells how many of the wanted entries are left. The position moves by advance,
    // so both calls are needed to hand out an entry.
    EXPECT_EQ(cursor.available(1), 1u);
    cursor.advance(1);
    EXPECT_EQ(cursor.available(1), 0u) << "a second Next finds nothing";
    cursor.reset();
    EXPECT_TRUE(cursor.skip(1)) << "onto the end, not beyond it";
    cursor.reset();
    // A skip beyond the end reports failure but still moves, so nothing is left for the next
    // request.
    EXPECT_FALSE(cursor.skip(2));
    EXPECT_EQ(cursor.available(5), 0u);

    EnumCursor three(3);
    three.advance(three.available(2));
    EXPECT_EQ(three.position(), 2u);
    EXPECT_EQ(three.available(5), 1u) << "only what is left";
    // From position 2 a plain 32-bit addition of UINT32_MAX would wrap round to 1 and hand out
    // entries a second time, so the position has to stop at the largest value.
    EXPECT_FALSE(three.skip(UINT32_MAX)) << "a huge skip stops at the largest position";
    EXPECT_EQ(three.position(), UINT32_MAX);
    EXPECT_EQ(three.available(1), 0u);
    three.setPosition(1);
    EXPECT_EQ(three.available(5), 2u);
}

TEST(RefCount, LastDropOfManyThreadsIsSeenOnce) {
    RefCount count;
    // A new count already stands at 1 for its creator, so the first add answers 2.
    EXPECT_EQ(count.add(), 2u);
    EXPECT_EQ(count.drop(), 1u);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    // Takes 4 * 20000 = 80000 references in advance. Each round below adds one and drops two, so
    // the threads use up exactly these and the count can't fall below the creator's 1 on the way.
    for (int i = 0; i < kThreads * kRounds; ++i) {
        count.add();
    }
    std::atomic<int> zeros{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                count.add();
                // Each drop is judged by its own answer, since reading the count afterwards could
                // show another thread's change.
                zeros += count.drop() == 0 ? 1 : 0;
                zeros += count.drop() == 0 ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(zeros.load(), 0);
    // An update lost between the threads would leave a count other than 1, and this drop would
    // then not answer 0.
    EXPECT_EQ(count.drop(), 0u) << "the creation reference is the last";
}

TEST(DragBox, HoldsItsTextAndItsPath) {
    CCustomTextLabel box(CRect{645, 297, 735, 317}, "DRAG - BOX", nullptr, 0);
    EXPECT_STREQ(box.getText(), "DRAG - BOX");
    EXPECT_STREQ(box.dragFile, "");
    for (const char* type : {"CCustomTextLabel", "CParamDisplay", "CControl", "CView"}) {
        EXPECT_TRUE(box.isTypeOf(type)) << type;
    }
    EXPECT_FALSE(box.isTypeOf("CCustomTextLabel2"));

    box.setDragFile("C:\\riffs\\rock1.mid");
    char path[CCustomTextLabel::kDragFileSize];
    // The length leaves out the closing zero: 3 characters for the drive, 6 for the folder and 9
    // for the file name.
    EXPECT_EQ(box.copyDragFile(path), 18u);
    EXPECT_STREQ(path, "C:\\riffs\\rock1.mid");
    box.setDragFile(nullptr);
    EXPECT_STREQ(box.dragFile, "C:\\riffs\\rock1.mid") << "no path changes nothing";
    const std::string longPath(3000, 'q');
    box.setDragFile(longPath.c_str());
    // The 3000 characters are cut to what fits the box's buffer with a zero behind them.
    EXPECT_EQ(box.copyDragFile(path), 2111u);
    EXPECT_EQ(std::string(path), longPath.substr(0, 2111));

    CView* copy = box.newCopy();
    auto* copied = static_cast<CCustomTextLabel*>(copy);
    EXPECT_STREQ(copied->getText(), "DRAG - BOX");
    // Compares the two addresses and not the characters, so a buffer shared by both boxes would
    // fail here.
    EXPECT_NE(copied->getText(), box.getText()) << "a copy of its own";
    EXPECT_STREQ(copied->dragFile, "") << "the path is not copied";
    // The copy lives on the heap and goes by its reference count, unlike the box, which is a local
    // variable.
    copy->forget();
}

TEST(DragBox, TextChangesMarkTheViewAndNoTextFreesIt) {
    CCustomTextLabel box(CRect{0, 0, 10, 10}, nullptr, nullptr, 0);
    EXPECT_EQ(box.getText(), nullptr);
    // The order matters, as each step starts from the text that the step before left. Setting an
    // equal text, or none where there is none, must not mark the view.
    const struct {
        const char* text;
        bool marks;
    } steps[] = {{nullptr, false}, {"a", true},     {"a", false},
                 {"bc", true},     {nullptr, true}, {nullptr, false}};
    for (const auto& step : steps) {
        box.setDirty(false);
        box.setText(step.text);
        EXPECT_EQ(box.isDirty(), step.marks) << (step.text ? step.text : "none");
        if (step.text != nullptr) {
            EXPECT_STREQ(box.getText(), step.text);
        } else {
            EXPECT_EQ(box.getText(), nullptr);
        }
    }
    box.setText("kept");
    box.setDirty(false);
    // Unlike setText with null, freeText drops the text without marking the view as changed.
    box.freeText();
    EXPECT_EQ(box.getText(), nullptr);
    EXPECT_FALSE(box.isDirty());
}

// The riff player writes the path on the audio thread while a drag copies it on the GUI thread:
// every copy is one whole path.
TEST(DragBox, PathWrittenOnOneThreadIsCopiedWholeOnAnother) {
    CCustomTextLabel box(CRect{0, 0, 10, 10}, nullptr, nullptr, 0);
    const std::string shortPath = "C:\\riffs\\pop1.MID";
    // The paths are 17 and 1514 characters long, so a mixture of both equals neither, and both are
    // short enough to be kept uncut.
    const std::string longPath = "C:\\" + std::string(1500, 'x') + "\\metal1.mid";
    // Set before the writer starts, so that even the first copy finds one of the two paths.
    box.setDragFile(shortPath.c_str());
    std::atomic<bool> running{true};
    std::atomic<long> writes{0};
    std::thread audio([&] {
        for (long round = 0; running.load(); ++round) {
            box.setDragFile((round & 1) != 0 ? longPath.c_str() : shortPath.c_str());
            writes.store(round + 1);
        }
    });
    int torn = 0;
    char path[CCustomTextLabel::kDragFileSize];
    // Goes on until the writer has also made 2000 writes, so that a thread that starts late does
    // not leave the copies without a rival.
    for (int copy = 0; copy < 20000 || writes.load() < 2000; ++copy) {
        const std::size_t length = box.copyDragFile(path);
        // The returned length must fit the copied text too, as a length taken from the other path
        // would also be a torn result.
        torn += (path == shortPath || path == longPath) && length == std::strlen(path) ? 0 : 1;
    }
    running.store(false);
    audio.join();
    EXPECT_EQ(torn, 0);
}

namespace {

// Opens the editor once the base fixture is set up, so each test starts with a frame and its drag
// box.
class DragBoxInEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        open();
    }
};

} // namespace

TEST_F(DragBoxInEditor, RightPressStartsNoDrag) {
    CPoint where{690, 307};
    // The press goes once through the frame and once straight to the box, so the box's own refusal
    // is checked as well.
    EXPECT_EQ(gui->getFrame()->onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(gui->dragBox->onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{}) << "no edit gesture";
    EXPECT_EQ(gui->getFrame()->getFocusView(), nullptr);
}

TEST_F(DragBoxInEditor, PathGoesToTheOpenOrClosedWindowsBox) {
    gui->setDragFile("C:\\riffs\\rel1.mid");
    EXPECT_STREQ(gui->getDragFile(), "C:\\riffs\\rel1.mid");
    // Compares addresses: the editor hands out the box's own buffer and keeps no second copy of
    // the path.
    EXPECT_EQ(gui->getDragFile(), gui->dragBox->dragFile);
    gui->setDragFile(std::string(2500, 'z').c_str());
    EXPECT_EQ(std::strlen(gui->getDragFile()), 2111u);
    gui->close();
    gui->setDragFile("C:\\riffs\\pop1.MID");
    EXPECT_STREQ(gui->getDragFile(), "C:\\riffs\\pop1.MID") << "the closed window's box still takes it";
}

#ifndef _WIN32
// Without the system's drag and drop a left press is the box's whole gesture.
TEST_F(DragBoxInEditor, LeftPressIsAWholeGesture) {
    CPoint where{690, 307};
    EXPECT_EQ(gui->getFrame()->onMouseDown(where, kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The edit gesture both begins and ends within the press, since the returned code tells the
    // frame that no move or release is wanted.
    EXPECT_EQ(HostLog::taken(), (std::vector<std::string>{"begin 107", "end 107"}));
    EXPECT_EQ(gui->getFrame()->getFocusView(), gui->dragBox);
    // The count is exact, so a reference that the drag took and kept would show as 4.
    EXPECT_EQ(gui->dragBox->getNbReference(), 3) << "the drag's own reference is given back";
}
#endif

namespace {

// Stands outside the fixture because openWebPage is a plain function pointer, and the function put
// there has no object through which to reach a member.
std::vector<std::string> pagesOpened;

void recordPage(const char* address) {
    pagesOpened.emplace_back(address);
}

class WebPageLabel : public ::testing::Test {
protected:
    void SetUp() override {
        // The opener is static and shared by all labels, so it is kept here and put back in
        // TearDown for whatever runs next.
        systemOpener = CCustomTextLabel2::openWebPage;
        CCustomTextLabel2::openWebPage = recordPage;
        pagesOpened.clear();
    }
    void TearDown() override { CCustomTextLabel2::openWebPage = systemOpener; }
    void (*systemOpener)(const char*) = nullptr;
};

} // namespace

TEST_F(WebPageLabel, LeftClickOpensTheMakersPage) {
    CCustomTextLabel2 label(CRect{0, 0, 100, 20}, "vantmoor", nullptr, 0);
    CPoint where{5, 5};
    EXPECT_EQ(label.onMouseDown(where, kRButton), kMouseEventNotHandled);
    EXPECT_EQ(label.onMouseDown(where, kMButton), kMouseEventNotHandled);
    EXPECT_EQ(pagesOpened, std::vector<std::string>{});
    EXPECT_EQ(label.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(pagesOpened, std::vector<std::string>{"https://vantmoor.example/skarvolde"});
    EXPECT_EQ(label.onMouseUp(where, 0), kMouseEventHandled);

    auto* frame = new CFrame(CRect{0, 0, 200, 100}, nullptr, nullptr);
    frame->addView(new CCustomTextLabel2(CRect{10, 10, 110, 30}, "site", nullptr, 0));
    // This point lies within the label's 10 to 110 by 10 to 30, the later one outside it but still
    // inside the frame.
    CPoint onIt{20, 20};
    EXPECT_EQ(frame->onMouseDown(onIt, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    CPoint beside{150, 50};
    frame->onMouseDown(beside, kLButton);
    // One page is from the direct click at the start and one from the click through the frame.
    EXPECT_EQ(pagesOpened.size(), 2u) << "only a click on the label";
    // The frame owns the label added to it, so letting go of the frame is enough.
    frame->forget();
}

TEST_F(WebPageLabel, KeepsItsTextAsTheDragBoxDoes) {
    CCustomTextLabel2 label(CRect{0, 0, 100, 20}, "vantmoor", nullptr, 0);
    for (const char* type : {"CCustomTextLabel2", "CParamDisplay", "CControl", "CView"}) {
        EXPECT_TRUE(label.isTypeOf(type)) << type;
    }
    EXPECT_FALSE(label.isTypeOf("CCustomTextLabel"));
    CView* copy = label.newCopy();
    // The cast on the next line relies on the copy being of this class.
    EXPECT_TRUE(copy->isTypeOf("CCustomTextLabel2"));
    EXPECT_STREQ(static_cast<CCustomTextLabel2*>(copy)->getText(), "vantmoor");
    copy->forget();
    // Cleared first, so the mark checked at the end can only come from taking the text away.
    label.setDirty(false);
    label.setText(nullptr);
    EXPECT_EQ(label.getText(), nullptr);
    EXPECT_TRUE(label.isDirty());
}
