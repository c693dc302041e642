// The pattern list's rules and its view, without a list window; the window itself is tested in
// PatternListWindowTest (Windows).
#include "editor/CListView.h"
#include "editor/EditorTags.h"
#include "editor/PatternFolder.h"
#include "platform/gui/CFrame.h"
#include "platform/os/SamplesFolder.h"
#include "tests/editor/EditorTest.h"
#include "tests/engine/SampleFolderFixture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// A string rather than a char, because "S" + sep must join text; a literal plus a char would only
// move the pointer.
const std::string sep(1, os::kPathSeparator);

// Starts with the four filters on and switches off the one whose tag is given. A value that is
// none of the four tags, such as the 0 used below, falls to default and leaves them on.
PatternFilters filtersWith(int off) {
    PatternFilters filters{1, 1, 1, 1};
    switch (off) {
    case kTagRock:
        filters.rock = 0;
        break;
    case kTagMetal:
        filters.metal = 0;
        break;
    case kTagPop:
        filters.pop = 0;
        break;
    case kTagMelody:
        filters.melody = 0;
        break;
    default:
        break;
    }
    return filters;
}

} // namespace

TEST(PatternFolder, IsTheSamplesFolderFollowedDirectlyByRiffPatterns) {
    const struct {
        std::string samples, name, expected;
    } cases[] = {
        {"S", "", "S" + sep + "riff_patterns" + sep},
        {"S" + sep, "", "S" + sep + sep + "riff_patterns" + sep}, // stored as it is: a doubled separator
        {"", "", sep + "riff_patterns" + sep},                    // no setting: the root of the drive
        {"S", "rock1.mid", "S" + sep + "riff_patterns" + sep + "rock1.mid"},
    };
    for (const auto& c : cases) {
        // Each case has its own buffer, so a path left by an earlier case cannot make a later one
        // pass.
        char path[kPatternPathSize];
        if (c.name.empty()) {
            ASSERT_TRUE(patternFolderPath(path, c.samples.c_str()));
        } else {
            ASSERT_TRUE(patternFilePath(path, c.samples.c_str(), c.name.c_str()));
        }
        EXPECT_EQ(std::string(path), c.expected);
    }
    char path[kPatternPathSize];
    // The fixed part in front of the name takes 2095 + 1 + 13 + 1 = 2110 characters. "rock1.mid"
    // would make 2119, while "a" makes 2111, which together with the terminator fills the buffer
    // exactly. A path that does not fit is refused and leaves an empty text, not a shortened path.
    EXPECT_FALSE(patternFilePath(path, std::string(2095, 'f').c_str(), "rock1.mid")) << "too long";
    EXPECT_STREQ(path, "");
    ASSERT_TRUE(patternFilePath(path, std::string(2095, 'f').c_str(), "a"));
    EXPECT_EQ(std::strlen(path), kPatternPathSize - 1) << "the longest path that fits";
}

// The first letter decides rock, metal and pop, and an l in third place decides melody. A name can
// fall under two filters: "rel1.mid" begins with r and has l third, so switching off either one
// hides it. The suffix counts in all small or all capital letters, which is why "x.Mid" is left
// out.
TEST(PatternFolder, CategoriesAndTheSuffixDecideWhatIsListed) {
    const struct {
        const char* name;
        std::vector<int> hiddenBy; // the filters that hide it, among the four
        bool pattern = true;       // listed at all with every filter on
    } cases[] = {
        {"rock1.mid", {kTagRock}},  {"metal1.mid", {kTagMetal}},
        {"mel1.mid", {kTagMelody}}, // first letter m, third l: melody, not metal
        {"pop1.MID", {kTagPop}},    {"rel1.mid", {kTagRock, kTagMelody}},
        {"Rock1.mid", {}}, // capital letters belong to no category
        {"solo.mid", {kTagMelody}}, {"x.mid", {}},
        {"x.Mid", {}, false},       {"a.midi", {}, false},
        {"readme.txt", {}, false},  {".mid", {}},
        {"m", {}, false},           {".", {}, false},
        {"..", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(patternListed(c.name, filtersWith(0)), c.pattern);
        // Counting from kTagRock to kTagMelody relies on the four filter tags being consecutive,
        // with these two at the ends.
        for (int tag = kTagRock; tag <= kTagMelody; ++tag) {
            const bool hidden = std::find(c.hiddenBy.begin(), c.hiddenBy.end(), tag) != c.hiddenBy.end();
            EXPECT_EQ(patternListed(c.name, filtersWith(tag)), c.pattern && !hidden) << tag;
        }
    }
    EXPECT_TRUE(patternListed("rock1.mid", PatternFilters{7, -1, 1, 1})) << "any value but 0 shows";
    EXPECT_FALSE(patternListed(nullptr, filtersWith(0)));
}

// Only the last character is judged: d or x in either case passes, so "song.mix" and the single
// letter "d" do too. This is a looser test than the one for listing, which wants the whole suffix.
TEST(PatternFolder, ChosenNamesPassTheLastLetterTest) {
    const struct {
        const char* name;
        bool passes;
    } cases[] = {
        {"pop1.MID", true},    {"rock1.mid", true}, {"song.mix", true}, {"SONG.MIX", true}, {"d", true},
        {"readme.txt", false}, {"song.mi", false},  {"i", false},       {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(endsLikePatternName(c.name), c.passes) << c.name;
    }
}

// An empty ending matches, an ending longer than the text does not, and null on either side gives
// false. Case matters, so ".MID" does not end with ".mid".
TEST(PatternFolder, StrEndsWithComparesBytes) {
    EXPECT_TRUE(str_ends_with("C:\\patterns\\init", "init"));
    EXPECT_TRUE(str_ends_with("init", "init"));
    EXPECT_TRUE(str_ends_with("abc", ""));
    EXPECT_FALSE(str_ends_with("nit", "init"));
    EXPECT_FALSE(str_ends_with("rock.MID", ".mid"));
    EXPECT_FALSE(str_ends_with(nullptr, "init"));
    EXPECT_FALSE(str_ends_with("init", nullptr));
}

TEST(ListView, StartsEmptyAndCopiesWithoutItsState) {
    CListView view(CRect{610, 47, 763, 240}, nullptr, kTagPatternList, nullptr, 0);
    EXPECT_EQ(view.getTag(), kTagPatternList);
    EXPECT_TRUE(view.wantsFocus());
    EXPECT_EQ(view.getCommand(), nullptr);
    EXPECT_EQ(view.listWindow.load(), nullptr);
    EXPECT_EQ(view.listFont, nullptr);
    EXPECT_STREQ(view.getText(), "");
    for (const char* type : {"CListView", "CParamDisplay", "CControl", "CView"}) {
        EXPECT_TRUE(view.isTypeOf(type)) << type;
    }
    EXPECT_FALSE(view.isTypeOf("CTextLabel"));

    // Filter, text and command are changed first, so the checks on the copy can tell default
    // values from copied ones: showPop must be back at 1, the text empty and the command null.
    // Only the rectangle and the tag carry over.
    view.showPop.store(0);
    view.setText("chosen");
    view.setCommand(new char[CListView::kCommandSize]());
    CView* copy = view.newCopy();
    auto* list = static_cast<CListView*>(copy);
    EXPECT_TRUE(copy->isTypeOf("CListView"));
    EXPECT_EQ(list->getTag(), kTagPatternList);
    EXPECT_EQ(list->getViewSize(), (CRect{610, 47, 763, 240}));
    EXPECT_EQ(list->getCommand(), nullptr);
    EXPECT_EQ(list->showPop.load(), 1);
    EXPECT_STREQ(list->getText(), "");
    // The copy is reference counted and belongs to the caller, so it is released with forget() and
    // not with delete.
    copy->forget();
}

TEST(ListView, TextIsCutAndMarksTheViewOnlyWhenItChanges) {
    CListView view(CRect{0, 0, 10, 10}, nullptr, 0, nullptr, 0);
    // Clears whatever mark the view has from its construction, so that the next check sees the
    // effect of setText alone.
    view.setDirty(false);
    view.setText("pop1.MID");
    EXPECT_TRUE(view.isDirty());
    view.setDirty(false);
    view.setText("pop1.MID");
    EXPECT_FALSE(view.isDirty());
    char copy[CListView::kTextSize];
    view.getText(copy);
    EXPECT_STREQ(copy, "pop1.MID");
    view.getText(nullptr); // nothing to copy into
    // 400 characters go in and the first 255 stay. The null below then empties the text instead of
    // leaving the old one.
    view.setText(std::string(400, 'a').c_str());
    EXPECT_EQ(std::string(view.getText()), std::string(255, 'a'));
    view.setText(nullptr);
    EXPECT_STREQ(view.getText(), "");
}

TEST(ListView, TakesLeftClicksAndKeepsItsSize) {
    CListView view(CRect{0, 0, 10, 10}, nullptr, 0, nullptr, 0);
    CPoint where{5, 5};
    // The answer claims the click and also tells the frame not to send the moves and the release
    // that follow it.
    EXPECT_EQ(view.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(view.onMouseDown(where, kRButton), kMouseEventNotHandled);
    CRect bigger{0, 0, 20, 30};
    view.setViewSize(bigger);
    EXPECT_EQ(view.getViewSize(), bigger);
}

namespace {

class PatternListEditor : public EditorTest {
protected:
    // The setting outlives the editor, so it is removed after each test; otherwise a folder set
    // here would be read by the next test's editor.
    void TearDown() override {
        EditorTest::TearDown();
        clearSamplesFolderSetting();
    }
};

} // namespace

TEST_F(PatternListEditor, TheListWindowGoesOverTheViewInTheFrame) {
    open();
    EXPECT_EQ(gui->list->listWindowRect(), (CRect{610, 47, 763, 240}));
}

// Opening reads the setting only while gui->samplesFolder is empty. The first open finds nothing,
// the second takes "first", and from then on the stored name wins, even after a close. The list's
// command is the folder with "init" put directly behind it, without a separator.
TEST_F(PatternListEditor, SamplesFolderIsReadUntilOneIsFound) {
    clearSamplesFolderSetting();
    open();
    EXPECT_STREQ(gui->samplesFolder, "") << "no setting";
    EXPECT_STREQ(gui->list->getCommand(), "init");

    setSamplesFolderSetting("first");
    open();
    EXPECT_STREQ(gui->samplesFolder, "first") << "read again while empty";
    EXPECT_STREQ(gui->list->getCommand(), "firstinit");

    setSamplesFolderSetting("second");
    gui->close();
    open();
    EXPECT_STREQ(gui->samplesFolder, "first") << "read once per editor";

    // Reading the setting directly proves that it did change to "second", so the "first" above
    // comes from the editor's stored name.
    char buffer[os::kSamplesFolderBytes] = {};
    EXPECT_EQ(Gui::GetSamplesFolderFromRegistry(buffer), buffer);
    EXPECT_STREQ(buffer, "second");
}

TEST_F(PatternListEditor, TheListsGestureEndsWhenTheWindowCloses) {
    ASSERT_TRUE(gui->open(parent.window()));
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{"begin 44"});
    ASSERT_TRUE(gui->open(parent.window())); // a second open replaces the window
    gui->close();
    gui->close();
    // The log is emptied by each call of taken(), so the first "begin 44" is missing here. The
    // second open gives "end 44" and "begin 44", the first close gives the last "end 44", and the
    // second close adds nothing.
    EXPECT_EQ(HostLog::taken(), (std::vector<std::string>{"end 44", "begin 44", "end 44"}));
    EXPECT_EQ(gui->getFrame(), nullptr);
    gui->deleteAllGUI();
    EXPECT_EQ(HostLog::taken(), std::vector<std::string>{}) << "a closed list has nothing left to end";
}

TEST_F(PatternListEditor, NothingIsChosenBeforeTheListIsClicked) {
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "");
    open();
    const char* before = gui->getSelectedMIDIFileNameFromList();
    EXPECT_STREQ(before, "");
    // Compares the pointers, not the texts: both calls must return the same address.
    EXPECT_EQ(gui->getSelectedMIDIFileNameFromList(), before) << "a constant, not a new text";
}
