// The pattern list in a real window of a host, with its message loop: Windows only (under wine with
// an X display in the test runs).
#include "editor/CListView.h"
#include "editor/EditorTags.h"
#include "tests/editor/EchoEffect.h"
#include "tests/engine/SampleFolderFixture.h"
#include "tools/vsthost/VstHost.h"
#include "tools/vsthost/windows/EditorWindow.h"

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A samples folder of the test's own whose riff_patterns folder holds empty files of these names.
class PatternFiles {
public:
    // Process id and counter keep the folders of parallel runs and of several tests in one run
    // apart. The folder is removed before it is made, because a process id can come back and an
    // aborted run may have left files under the same name.
    explicit PatternFiles(const std::vector<std::string>& names) {
        static int made = 0;
        root = fs::temp_directory_path() /
               ("skv_patterns_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(made++));
        fs::remove_all(root);
        fs::create_directories(root / "riff_patterns");
        for (const std::string& name : names) {
            // The stream is a temporary, so the file is written and closed at the end of this
            // statement, before an editor reads the folder.
            std::ofstream(root / "riff_patterns" / name).put('x');
        }
    }
    ~PatternFiles() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string folder() const { return root.string(); }

private:
    fs::path root;
};

// Four names that are listed and two that are not: "x.Mid" has a suffix of mixed case and
// "readme.txt" a different one.
const std::vector<std::string> kMixedFolder = {"rock1.mid", "metal1.mid", "mel1.mid",
                                               "pop1.MID",  "x.Mid",      "readme.txt"};

class PatternListWindow : public ::testing::Test {
protected:
    // The window was built on the effect's AEffect, so it goes first and the effect after it. The
    // log is emptied last, so that gestures ended by closing do not show up in the next test.
    void TearDown() override {
        window.reset();
        effect.reset();
        HostLog::taken();
    }
    // Opens the editor with this samples folder (none: the setting is read) and lets the list fill.
    void openWith(const std::string& samplesFolder) {
        effect = std::make_unique<EchoEffect>();
        // Written before the editor opens, because opening reads the setting only while this text
        // is empty. A test that passes a folder therefore does not depend on the setting of the
        // machine.
        std::snprintf(effect->gui->samplesFolder, sizeof effect->gui->samplesFolder, "%s",
                      samplesFolder.c_str());
        window = std::make_unique<host::EditorWindow>(effect->getAeffect());
        ASSERT_TRUE(window->editorOpen());
        window->runFrames(3);
        ASSERT_NE(list(), nullptr) << "no list window";
    }
    // Loaded anew on each call, so the helpers follow the view's current window; null once the
    // editor is closed.
    HWND list() const { return static_cast<HWND>(effect->gui->list->listWindow.load()); }
    // Asks the control itself rather than the view, so the result is what the user would see, in
    // the order shown.
    std::vector<std::string> items() const {
        std::vector<std::string> names;
        const int count = static_cast<int>(SendMessageA(list(), LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // Zeroed for each item, so a failed request gives an empty name and not the one before
            // it.
            char name[256] = {};
            LVITEMA item{};
            item.pszText = name;
            item.cchTextMax = sizeof name;
            SendMessageA(list(), LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
            names.emplace_back(name);
        }
        return names;
    }
    bool hasColumn() const {
        LVCOLUMNA column{};
        // The mask limits the request to the width. The answer is false both when column 0 does
        // not exist and when its width is not 128.
        column.mask = LVCF_WIDTH;
        return SendMessageA(list(), LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)) != 0 &&
               column.cx == 128;
    }
    int indexOf(const std::string& name) const {
        const std::vector<std::string> names = items();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // A left click in the middle of the item, posted to the list window.
    void clickItem(const std::string& name) {
        const int index = indexOf(name);
        ASSERT_GE(index, 0) << name;
        RECT place{};
        // The control reads from left which rectangle is wanted, here the bounds of the whole
        // item, and then overwrites the structure with the result. Without this line the request
        // would depend on whatever left holds.
        place.left = LVIR_BOUNDS;
        SendMessageA(list(), LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&place));
        const LPARAM at = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        // Press and release are both posted before the message loop runs. A list view can wait for
        // the release while it handles the press, so a press that was sent on its own could hold
        // up the test.
        PostMessageA(list(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(list(), WM_LBUTTONUP, 0, at);
        window->runFrames(3);
    }
    void pressKey(WPARAM key) {
        PostMessageA(list(), WM_KEYDOWN, key, 1);
        // The key data follows the rules for WM_KEYUP: repeat count 1, and the two top bits set
        // because the key was down and is now being released.
        PostMessageA(list(), WM_KEYUP, key, 0xC0000001);
        window->runFrames(3);
    }
    void setFilter(int tag, float value) {
        effect->gui->setParameter(tag, value);
        window->runFrames(4); // the idle arms the refill, the next paint reads the folder
    }
    // The window's user data holds the mark for a pending refill: not 0 while one is waiting, 0
    // once the list has been filled.
    bool armed() const { return GetWindowLongPtrA(list(), GWLP_USERDATA) != 0; }

    // Declared before the window, so that it is also destroyed after it, as members go in reverse
    // order.
    std::unique_ptr<EchoEffect> effect;
    std::unique_ptr<host::EditorWindow> window;
};

} // namespace

TEST_F(PatternListWindow, ListsThePatternsInAscendingOrder) {
    const PatternFiles files(kMixedFolder);
    openWith(files.folder());
    EXPECT_EQ(items(), (std::vector<std::string>{"mel1.mid", "metal1.mid", "pop1.MID", "rock1.mid"}));
    EXPECT_TRUE(hasColumn());
    EXPECT_FALSE(armed()) << "the fill disarms";
    // Opening stores the folder followed by "init"; after the first fill the command is the folder
    // alone.
    EXPECT_STREQ(effect->gui->list->getCommand(), files.folder().c_str()) << "\"init\" is cut off";
}

TEST_F(PatternListWindow, TheWindowLiesOverTheViewWithItsStyleAndFont) {
    const PatternFiles files(kMixedFolder);
    openWith(files.folder());
    char className[32] = {};
    GetClassNameA(list(), className, sizeof className);
    EXPECT_STREQ(className, "SysListView32");
    EXPECT_EQ(GetParent(list()), window->editorWindow());
    // The style comes back as a signed LONG and is cast so that it compares as an unsigned value.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(list(), GWL_STYLE)), 0x5081401Du);
    RECT place;
    GetWindowRect(list(), &place);
    // GetWindowRect answers in screen coordinates. Mapping from null, the screen, to the editor
    // window turns the two corners of the RECT, taken as two points, into positions that can be
    // compared with the view's.
    MapWindowPoints(nullptr, window->editorWindow(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 610);
    EXPECT_EQ(place.top, 47);
    // The view's rectangle measures 763 - 610 = 153 by 240 - 47 = 193; the window is one pixel
    // larger in both directions.
    EXPECT_EQ(place.right - place.left, 154);
    EXPECT_EQ(place.bottom - place.top, 194);
    ASSERT_NE(effect->gui->list->listFont, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(list(), WM_GETFONT, 0, 0)), effect->gui->list->listFont);
    LOGFONTA font{};
    GetObjectA(static_cast<HFONT>(effect->gui->list->listFont), sizeof font, &font);
    // A negative height asks for the height of the characters and not of the whole cell.
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_EQ(font.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    // This answer keeps arrow and Enter keys with the list when its parent handles keys as a
    // dialog does.
    EXPECT_EQ(SendMessageA(list(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

TEST_F(PatternListWindow, CategoriesHideTheirPatterns) {
    // Names differ in more than case: the file system does not tell case apart.
    const PatternFiles files(
        {"rock2.mid", "metal1.mid", "mel1.mid", "rel1.mid", "pop1.MID", "Rock1.mid", "x1.mid"});
    openWith(files.folder());
    // The order ignores case: "Rock1.mid" stands between "rel1.mid" and "rock2.mid", whereas a
    // comparison of bytes would put the capital R first.
    const std::vector<std::string> all = {"mel1.mid",  "metal1.mid", "pop1.MID", "rel1.mid",
                                          "Rock1.mid", "rock2.mid",  "x1.mid"};
    ASSERT_EQ(items(), all);
    const struct {
        int tag;
        std::vector<std::string> listed;
    } cases[] = {
        {kTagMetal, {"mel1.mid", "pop1.MID", "rel1.mid", "Rock1.mid", "rock2.mid", "x1.mid"}},
        {kTagMelody, {"metal1.mid", "pop1.MID", "Rock1.mid", "rock2.mid", "x1.mid"}},
        {kTagRock, {"mel1.mid", "metal1.mid", "pop1.MID", "Rock1.mid", "x1.mid"}},
        {kTagPop, {"mel1.mid", "metal1.mid", "rel1.mid", "Rock1.mid", "rock2.mid", "x1.mid"}},
    };
    // Each filter is switched on again and must bring back the full list, so the cases do not
    // build on each other and hidden names are shown to return.
    for (const auto& off : cases) {
        SCOPED_TRACE(off.tag);
        setFilter(off.tag, 0.0f);
        EXPECT_EQ(items(), off.listed);
        EXPECT_FALSE(armed());
        setFilter(off.tag, 1.0f);
        EXPECT_EQ(items(), all);
    }
    // The four filters change before the loop runs again, so the refill has to work with all of
    // them off at once.
    for (int tag = kTagRock; tag <= kTagMelody; ++tag) {
        effect->gui->setParameter(tag, 0.0f);
    }
    window->runFrames(4);
    EXPECT_EQ(items(), (std::vector<std::string>{"Rock1.mid", "x1.mid"})) << "in no category: always listed";
}

TEST_F(PatternListWindow, MissingFolderLeavesAnEmptyListWithoutAColumn) {
    openWith((fs::temp_directory_path() / "skv_no_such_samples_folder").string());
    EXPECT_EQ(items(), std::vector<std::string>{});
    EXPECT_FALSE(hasColumn());
    // The refill counts as done even though there was no folder to read.
    EXPECT_FALSE(armed());
}

TEST_F(PatternListWindow, EmptySamplesFolderLooksAtTheRootOfTheCurrentDrive) {
    // An empty folder name makes the editor read the setting, so the setting must be gone too for
    // the name to stay empty.
    clearSamplesFolderSetting();
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    // Without a samples folder the path starts with a separator, and Windows resolves that against
    // the current drive. The directory belongs to the whole process, so both ways out below put
    // the previous one back.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    std::error_code failed;
    fs::create_directory("C:\\riff_patterns", failed);
    if (failed || !fs::is_directory("C:\\riff_patterns")) {
        SetCurrentDirectoryA(previous);
        GTEST_SKIP() << "no folder can be made at the root of drive C";
    }
    std::ofstream("C:\\riff_patterns\\solo1.mid").put('x');
    openWith("");
    // Copied while the window still exists, since items() asks the control. The folder is removed
    // only after the window has closed.
    const std::vector<std::string> listed = items();
    window.reset();
    fs::remove_all("C:\\riff_patterns", failed);
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(listed, std::vector<std::string>{"solo1.mid"});
}

TEST_F(PatternListWindow, ClickOrKeyChoosesTheFocusedName) {
    const PatternFiles files(kMixedFolder);
    openWith(files.folder());
    Gui* gui = effect->gui;
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "") << "nothing before the first click";

    clickItem("pop1.MID");
    const char* chosen = gui->getSelectedMIDIFileNameFromList();
    EXPECT_STREQ(chosen, "pop1.MID");
    EXPECT_EQ(gui->getSelectedMIDIFileNameFromList(), chosen) << "the same text until the next click";

    // Hiding the chosen pattern tests that the choice is a stored text and not a look at the
    // focused row, which is gone by now.
    setFilter(kTagPop, 0.0f); // pop1.MID is hidden now
    EXPECT_EQ(indexOf("pop1.MID"), -1);
    EXPECT_EQ(gui->getSelectedMIDIFileNameFromList(), chosen) << "a refill keeps the name";
    setFilter(kTagPop, 1.0f);

    clickItem("pop1.MID");
    const char* again = gui->getSelectedMIDIFileNameFromList();
    EXPECT_STREQ(again, "pop1.MID");
    // The addresses differ although the texts are equal. Someone still holding the pointer from
    // the first click keeps reading a valid name.
    EXPECT_NE(again, chosen) << "each click stores a text of its own";
    EXPECT_STREQ(chosen, "pop1.MID") << "and the earlier one stays as it was";

    // The focus is on "pop1.MID" after the click, so one step down reaches "rock1.mid", the last
    // name in the list.
    pressKey(VK_DOWN);
    EXPECT_STREQ(gui->getSelectedMIDIFileNameFromList(), "rock1.mid");
}

TEST_F(PatternListWindow, NamesFailingTheLastLetterTestGiveAnEmptyText) {
    const PatternFiles files(kMixedFolder);
    openWith(files.folder());
    // A window property keeps only the pointer, so these texts are static: they must still exist
    // when the window is destroyed after the test body.
    static char stored[][16] = {"readme.txt", "song.mi", "x.mid", "Y.MIX"};
    const char* expected[] = {"", "", "x.mid", "Y.MIX"};
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        // Puts the name straight into the property that the getter reads. No click could choose
        // "readme.txt" or "song.mi", because neither is ever listed.
        SetPropA(list(), "TestProp", stored[i]);
        EXPECT_STREQ(effect->gui->getSelectedMIDIFileNameFromList(), expected[i]) << stored[i];
    }
}

TEST_F(PatternListWindow, SecondTakeFocusMakesNoSecondWindow) {
    const PatternFiles files(kMixedFolder);
    openWith(files.folder());
    HWND first = list();
    effect->gui->list->takeFocus();
    window->runFrames(2);
    EXPECT_EQ(list(), first);
    int listWindows = 0;
    // Walks the direct children of the editor window. An unchanged handle alone would not reveal a
    // second list that was created but not stored in the view.
    for (HWND child = GetWindow(window->editorWindow(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        listWindows += std::string(className) == "SysListView32" ? 1 : 0;
    }
    EXPECT_EQ(listWindows, 1);
}

// The host hears the list's gesture begin at each open and end when its window goes.
TEST_F(PatternListWindow, EveryOpenGestureOfTheListEnds) {
    const PatternFiles files(kMixedFolder);
    openWith(files.folder());
    AEffect* record = effect->getAeffect();
    // The host's own window stays open when the editor closes, so the cycles below can open the
    // editor in it again.
    HWND parent = window->hostWindow();
    window->closeEditor();
    EXPECT_EQ(HostLog::taken(), (std::vector<std::string>{"begin 44", "end 44"}));
    EXPECT_EQ(effect->gui->list->listWindow.load(), nullptr);
    EXPECT_STREQ(effect->gui->getSelectedMIDIFileNameFromList(), "") << "no window, no name";
    // Opens and closes through the host's opcodes. Three rounds must give three complete pairs,
    // which would fail if a gesture were left open or ended twice.
    for (int cycle = 0; cycle < 3; ++cycle) {
        host::dispatch(record, vst::kPlugEditOpen, 0, 0, parent);
        window->runFrames(1);
        host::dispatch(record, vst::kPlugEditClose);
    }
    EXPECT_EQ(HostLog::taken(),
              (std::vector<std::string>{"begin 44", "end 44", "begin 44", "end 44", "begin 44", "end 44"}));
}
