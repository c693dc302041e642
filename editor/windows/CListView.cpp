/*
 * Runs the pattern list as a subclassed list-view window. takeFocus creates the window once and
 * routes its messages through WindowProcList. The object's address in the window's user data means
 * that a fill is due: takeFocus and armRefill set it, the next WM_PAINT calls refill, and refill
 * clears it when done. Clicks and key presses store the focused item's text as a window property,
 * and chosenName reads it from there.
 */
#include "editor/CListView.h"

#include "editor/PatternFolder.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/windows/KitModule.h"

#include <windows.h>

#include <commctrl.h>
#include <io.h>

#include <algorithm>
#include <cstring>

namespace VSTGUI {

LRESULT CALLBACK WindowProcList(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

// The list-view class's own procedure: every list window of the process has the same one.
WNDPROC listViewOldProc = nullptr;

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_NOCOLUMNHEADER |
                             LVS_SORTASCENDING | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_REPORT;
static_assert(kListStyle == 0x5081401D);
constexpr char kChosenNameProperty[] = "TestProp";
constexpr int kChosenNameSize = 255;
constexpr char kRefillMark[] = "init";

// A new text for every click or key press that finds a focused item; never freed, as the riff
// player keeps the pointer that it was given last.
void storeFocusedName(HWND window) {
    const LRESULT focused = SendMessageA(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    if (focused < 0) {
        return;
    }
    char* name = new char[kChosenNameSize]();
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = name;
    item.cchTextMax = kChosenNameSize;
    SendMessageA(window, LVM_GETITEMTEXTA, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&item));
    SetPropA(window, kChosenNameProperty, name);
}

} // namespace

LRESULT CALLBACK WindowProcList(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The list's own procedure runs first, so a click or arrow key has already moved the focus
    // when storeFocusedName asks for the focused item. Its result is returned for every message
    // but WM_GETDLGCODE.
    const LRESULT result = CallWindowProcA(listViewOldProc, window, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS; // the host's dialog handling passes every key on
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
        storeFocusedName(window);
        break;
    case WM_PAINT: {
        // User data is zero between fills, so ordinary paints skip the folder.
        if (auto* view = reinterpret_cast<CListView*>(GetWindowLongPtrA(window, GWLP_USERDATA))) {
            view->refill();
        }
        break;
    }
    default:
        break;
    }
    return result;
}

void CListView::takeFocus() {
    if (listWindow.load(std::memory_order_relaxed) != nullptr) {
        return;
    }
    // The right and bottom edges count as inside, hence the + 1 in the size below: left 10 and
    // right 109 give a width of 100.
    const CRect place = listWindowRect();
    CFrame* frame = getFrame();
    HWND parent = frame != nullptr ? static_cast<HWND>(frame->getSystemWindow()) : nullptr;
    // The class comes from the common controls, which the host process registers.
    HWND window =
        CreateWindowExA(0, WC_LISTVIEWA, "", kListStyle, place.left, place.top, place.right - place.left + 1,
                        place.bottom - place.top + 1, parent, nullptr, kitModule(), nullptr);
    if (window == nullptr) {
        return;
    }
    // Publishes the handle to chosenName, whose acquire load pairs with this release.
    listWindow.store(window, std::memory_order_release);

    LOGFONTA font{};
    // A negative height asks for the character height without internal leading. It is capped to
    // leave two pixels of the place free: a fontSize of 14 in a place 12 high gives min(14, 10),
    // so -10.
    font.lfHeight = -std::min<LONG>(fontSize, place.bottom - place.top - 2);
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    font.lfOutPrecision = OUT_STRING_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfCharSet = ANSI_CHARSET;
    listFont = CreateFontIndirectA(&font);

    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this)); // arms the first fill
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(listFont), TRUE);
    SetFocus(window);
    // Installed last: until here the class's own procedure handles the window, so a paint can't
    // start a fill during the set-up.
    listViewOldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcList)));
}

void CListView::armRefill() {
    HWND window = static_cast<HWND>(listWindow.load(std::memory_order_relaxed));
    if (window == nullptr) {
        return;
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The frame's redraw leaves its child windows alone: the list paints (and refills) itself.
    InvalidateRect(window, nullptr, TRUE);
}

// Needs a window and a command that ends in "init". Without that mark it returns with the user
// data still set, so later paints try again; armRefill alone fills nothing until the mark is
// there.
void CListView::refill() {
    HWND window = static_cast<HWND>(listWindow.load(std::memory_order_relaxed));
    if (window == nullptr || !str_ends_with(command, kRefillMark)) {
        return;
    }
    SendMessageA(window, LVM_DELETEALLITEMS, 0, 0);
    SendMessageA(window, LVM_DELETECOLUMN, 0, 0);
    // Cutting four characters turns "/samples/init" into "/samples/" and also uses up the mark, so
    // one mark gives one fill.
    command[std::strlen(command) - (sizeof kRefillMark - 1)] = 0; // the samples folder alone

    char pattern[kPatternPathSize];
    _finddata_t entry;
    intptr_t listing = -1;
    if (patternFilePath(pattern, command, "*")) {
        listing = _findfirst(pattern, &entry);
    }
    if (listing != -1) {
        char title[] = "PATTERNS"; // the style hides the header
        LVCOLUMNA column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 128;
        column.pszText = title;
        SendMessageA(window, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        const PatternFilters filters{
            showRock.load(std::memory_order_relaxed), showMetal.load(std::memory_order_relaxed),
            showPop.load(std::memory_order_relaxed), showMelody.load(std::memory_order_relaxed)};
        do {
            if (patternListed(entry.name, filters)) {
                LVITEMA item{};
                item.mask = LVIF_TEXT;
                item.pszText = entry.name;
                // Index 0 is only a request: LVS_SORTASCENDING puts each name in its sorted place.
                SendMessageA(window, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            }
        } while (_findnext(listing, &entry) == 0);
        _findclose(listing);
    }
    // Reached even when the folder gave no listing, so a missing folder is not searched again at
    // every paint.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

const char* CListView::chosenName() const {
    HWND window = static_cast<HWND>(listWindow.load(std::memory_order_acquire));
    return window != nullptr ? static_cast<const char*>(GetPropA(window, kChosenNameProperty)) : nullptr;
}

void CListView::destroyWindow() {
    HWND window = static_cast<HWND>(listWindow.exchange(nullptr, std::memory_order_acq_rel));
    DestroyWindow(window);
}

// A list view does not own the font that WM_SETFONT gives it, so it is deleted here; the null
// makes a second call do nothing.
void CListView::deleteFont() {
    if (listFont != nullptr) {
        DeleteObject(static_cast<HFONT>(listFont));
        listFont = nullptr;
    }
}

} // namespace VSTGUI
