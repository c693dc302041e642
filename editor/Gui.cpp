/*
 * Builds the editor's window from tables of controls and carries values between the controls, the
 * effect and the pattern list. open builds the views behind a closed gate, opens the gate, then
 * sends the sixteen parameters through setParameter and makes the list window. A control the user
 * moves reaches the effect through valueChanged, which for a category button also updates the
 * state record and the list's filter. That change only raises listRefillWanted; idle later turns
 * it into a refill on the GUI thread.
 */
#include "editor/Gui.h"

#include "common/StateClass.h"
#include "editor/CCustomTextLabel.h"
#include "editor/CListView.h"
#include "editor/EditorTags.h"
#include "editor/PatternFolder.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CHorizontalSlider.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CTextLabel.h"
#include "platform/os/SamplesFolder.h"
#include "platform/vst/AudioEffect.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace VSTGUI;

namespace {

constexpr short kEditorWidth = 775;
constexpr short kEditorHeight = 362;
constexpr int kParameterCount = 16;
constexpr int kStatusTextSize = 364;
constexpr CColor kLabelFrameColor{147, 106, 0, 254};
constexpr CColor kDragBoxBackColor{50, 50, 50, 250};
constexpr CColor kReleaseHandleColor{255, 255, 255, 0};

const char* const soloModeNames[] = {"C4 Solo", "C#4 Solo A."};
const char* const fretNames[] = {"E(0)", "F(1)", "F#(2)", "G(3)",  "Ab(4)",  "A(5)", "Bb(6)",
                                 "B(7)", "C(8)", "C#(9)", "D(10)", "Eb(11)", "E(12)"};
const char* const articulationNames[] = {"C0 Open",     "C#0 Atten.", "D0 Octave",
                                         "Eb0 Oct. A.", "E0 Refused", "F0 Ref. A."};
const char* const rootStringNames[] = {"String 6", "String 5"};

// Naming the member instead of holding the label lets buildViews and releaseObjects walk the same
// table, so a label added here is both created and released.
struct StatusLabel {
    CTextLabel* Gui::*member;
    CRect size;
};

// In the order of creation.
const StatusLabel kStatusLabels[] = {
    {&Gui::memoryLabel, {374, 1, 550, 21}},        {&Gui::rootStringLabel, {304, 1, 373, 21}},
    {&Gui::articulationLabel, {304, 25, 385, 46}}, {&Gui::soloModeLabel, {386, 25, 467, 46}},
    {&Gui::fretLabel, {468, 25, 550, 46}},
};

struct KnobPlace {
    CKnob* Gui::*member;
    int32_t tag;
    CRect size;
    // The bitmap is named by its member because it exists only after loadBitmap has run, which
    // happens anew at each open.
    CBitmap* Gui::*handle;
};

// In the order of creation, after the slider.
const KnobPlace kKnobs[] = {
    {&Gui::roomKnob, 14, {434, 65, 458, 89}, &Gui::smallKnobHandleBitmap},
    {&Gui::dynamicsKnob, 15, {526, 65, 550, 89}, &Gui::smallKnobHandleBitmap},
    {&Gui::portamentoTimeKnob, 9, {52, 246, 112, 306}, &Gui::bigKnobHandleBitmap},
    {&Gui::strumKnob, 8, {148, 120, 198, 170}, &Gui::knobHandleBitmap},
    {&Gui::releaseKnob, 0, {230, 120, 280, 170}, &Gui::knobHandleBitmap},
    {&Gui::gainKnob, 7, {309, 119, 359, 169}, &Gui::knobHandleBitmap},
    {&Gui::lowKnob, 1, {148, 200, 198, 250}, &Gui::knobHandleBitmap},
    {&Gui::midKnob, 2, {230, 200, 280, 250}, &Gui::knobHandleBitmap},
    {&Gui::highKnob, 3, {309, 200, 359, 250}, &Gui::knobHandleBitmap},
    {&Gui::attackKnob, 4, {148, 281, 198, 331}, &Gui::knobHandleBitmap},
    {&Gui::loFqKnob, 5, {230, 281, 280, 331}, &Gui::knobHandleBitmap},
    {&Gui::hiFqKnob, 6, {309, 281, 359, 331}, &Gui::knobHandleBitmap},
};

// The four category buttons in their order of creation, with the filters they set.
struct CategoryPlace {
    COnOffButton* Gui::*button;
    int32_t tag;
    CRect size;
    int32_t StateClass::*filter;
    std::atomic<int32_t> CListView::*shown;
};
const CategoryPlace kCategories[] = {
    {&Gui::rockButton, kTagRock, {610, 255, 635, 267}, &StateClass::rockFilter, &CListView::showRock},
    {&Gui::metalButton, kTagMetal, {610, 270, 635, 282}, &StateClass::metalFilter, &CListView::showMetal},
    {&Gui::popButton, kTagPop, {685, 255, 710, 267}, &StateClass::popFilter, &CListView::showPop},
    {&Gui::melodyButton, kTagMelody, {685, 270, 710, 282}, &StateClass::melodyFilter, &CListView::showMelody},
};

// Gives none for a tag that is not a category; valueChanged relies on this to tell the four
// buttons from the other controls.
const CategoryPlace* categoryOf(int tag) {
    for (const CategoryPlace& category : kCategories) {
        if (category.tag == tag) {
            return &category;
        }
    }
    return nullptr;
}

// The three parameter switches: their tops lie at 0.28 of the background's height plus these.
struct SwitchPlace {
    COnOffButton* Gui::*member;
    int32_t tag;
    double below;
};
const SwitchPlace kSwitches[] = {
    {&Gui::thirdsSwitch, 10, 28.0}, {&Gui::hammerSwitch, 11, 53.0}, {&Gui::portamentoSwitch, 12, 78.0}};

CBitmap* Gui::*const kBitmapMembers[] = {
    &Gui::backgroundBitmap,   &Gui::aboutBitmap,         &Gui::knobHandleBitmap,
    &Gui::sliderHandleBitmap, &Gui::switchBitmap,        &Gui::playBitmap,
    &Gui::checkBitmap,        &Gui::bigKnobHandleBitmap, &Gui::smallKnobHandleBitmap};

// A value cut toward zero to an entry of a table, or -1 when it lies outside.
template <std::size_t N> int entryOf(const char* const (&)[N], float value) {
    // Written as a negation so that NaN fails too. With the 13 fret names, -0.5 gives entry 0,
    // 12.9 gives 12 and 13.0 gives -1.
    if (!(value > -1.0f) || value >= static_cast<float>(N)) {
        return -1;
    }
    return static_cast<int>(value);
}

} // namespace

Gui::Gui(AudioEffect* effect)
    : AEffGUIEditor(effect), samplesFolder{}, loadedPatternName(nullptr), patternPlaying(0),
      statesPushed(false), soundActive(true), memoryLabel(nullptr), dragBox(nullptr),
      rootStringLabel(nullptr), soloModeLabel(nullptr), articulationLabel(nullptr), fretLabel(nullptr),
      backgroundBitmap(nullptr), aboutBitmap(nullptr), knobHandleBitmap(nullptr), sliderHandleBitmap(nullptr),
      switchBitmap(nullptr), playBitmap(nullptr), checkBitmap(nullptr), bigKnobHandleBitmap(nullptr),
      smallKnobHandleBitmap(nullptr), portamentoTimeKnob(nullptr), releaseKnob(nullptr), strumKnob(nullptr),
      lowKnob(nullptr), midKnob(nullptr), highKnob(nullptr), gainKnob(nullptr), attackKnob(nullptr),
      loFqKnob(nullptr), hiFqKnob(nullptr), roomKnob(nullptr), dynamicsKnob(nullptr), aboutSplash(nullptr),
      thirdsSwitch(nullptr), hammerSwitch(nullptr), portamentoSwitch(nullptr), playButton(nullptr),
      humanSlider(nullptr), list(nullptr), rockButton(nullptr), metalButton(nullptr), popButton(nullptr),
      melodyButton(nullptr), state(nullptr) {
    setEditorRect();
}

// A window that the host left open goes with the editor: its views would call a destroyed editor.
Gui::~Gui() {
    // The gate stays closed for good here. The window goes before the objects, because
    // takeDownWindow still needs the list to close its native window.
    gate.close();
    takeDownWindow();
    releaseObjects();
}

void Gui::setEditorRect() {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kEditorHeight;
    rect.right = kEditorWidth;
}

bool Gui::open(void* parentWindow) {
    gate.close();
    // A second open without a close replaces the window instead of leaving it behind.
    takeDownWindow();
    // close leaves the views alive, so those of the previous open are given up here, before
    // buildViews overwrites their members.
    releaseObjects();
    setEditorRect();
    buildViews(parentWindow);
    // Open before the window is stored: a caller that sees the window open must reach the views.
    gate.open();
    AEffGUIEditor::open(parentWindow);

    // This has to follow both the gate's opening and the base class's open: setParameter returns
    // without effect while the gate is closed or isOpen is false.
    for (int index = 0; index < kParameterCount; ++index) {
        setParameter(index, effect->getParameter(index));
    }
    createList();
    return true;
}

CBitmap* Gui::loadBitmap(CBitmap* Gui::*member, int32_t id) {
    CBitmap* bitmap = new CBitmap(CResourceDescription(id));
    this->*member = bitmap;
    // The bitmap now holds two references, the one it was created with and this one;
    // releaseObjects gives back both.
    bitmap->remember();
    return bitmap;
}

void Gui::addView(CView* view) {
    // The frame takes over the reference the view was created with. This second one is the
    // editor's own and keeps the view alive when takeDownWindow drops the frame.
    view->remember();
    frame->addView(view);
}

void Gui::buildViews(void* parentWindow) {
    // The frame stays out of reach of the audio thread until the gate opens again.
    frame = new CFrame(CRect{0, 0, kEditorWidth, kEditorHeight}, parentWindow, this);
    frame->setBackground(loadBitmap(&Gui::backgroundBitmap, kBitmapBackground));
    loadBitmap(&Gui::aboutBitmap, kBitmapAbout);
    // The about button and the three switches are placed relative to this height, so the
    // background has to be loaded before them.
    const CCoord backgroundHeight = backgroundBitmap->getHeight();

    for (const StatusLabel& place : kStatusLabels) {
        CTextLabel* label = new CTextLabel(place.size, nullptr, nullptr, 0);
        label->setFrameColor(kLabelFrameColor);
        // The pointer is stored only after the label has its colour, with release order, because
        // the audio thread may test this member without entering the gate.
        std::atomic_ref<CTextLabel*>(this->*place.member).store(label, std::memory_order_release);
        addView(label);
    }

    // The handle bitmaps are loaded before the controls, since the knob loop reads each one
    // through its member and the slider and switches take their sizes from theirs.
    loadBitmap(&Gui::knobHandleBitmap, kBitmapKnobHandle);
    loadBitmap(&Gui::switchBitmap, kBitmapSwitch);
    loadBitmap(&Gui::playBitmap, kBitmapPlay);
    loadBitmap(&Gui::checkBitmap, kBitmapCheck);
    loadBitmap(&Gui::bigKnobHandleBitmap, kBitmapBigKnobHandle);
    frame->setTransparency(true);
    loadBitmap(&Gui::sliderHandleBitmap, kBitmapSliderHandle);
    loadBitmap(&Gui::smallKnobHandleBitmap, kBitmapSmallKnobHandle);

    const CCoord handleWidth = sliderHandleBitmap->getWidth();
    // The two numbers after the tag limit the handle's left edge. A handle 20 wide may travel from
    // 50 to 340, so that its right edge stops at 360, the view's own right edge.
    humanSlider =
        new CHorizontalSlider(CRect{50, 92 - sliderHandleBitmap->getHeight(), 360, 92}, this, 13, 50,
                              360 - handleWidth, sliderHandleBitmap, nullptr, CPoint{0, 0}, kLeft);
    addView(humanSlider);

    for (const KnobPlace& place : kKnobs) {
        CKnob* knob = new CKnob(place.size, this, place.tag, nullptr, this->*place.handle);
        // The release knob alone is made transparent, with handle colours of alpha 0; comparing
        // member pointers singles it out in the shared loop.
        if (place.member == &Gui::releaseKnob) {
            knob->setTransparency(true);
            knob->setColorShadowHandle(kReleaseHandleColor);
            knob->setColorHandle(kReleaseHandleColor);
        }
        this->*place.member = knob;
        addView(knob);
    }

    // A 50 by 50 area near the bottom, 302 to 352 with a background 362 high, that shows the about
    // picture over the whole editor. It has no listener, so a click on it never reaches
    // valueChanged.
    aboutSplash =
        new CSplashScreen(CRect{540, backgroundHeight - 60, 590, backgroundHeight - 10}, nullptr, kTagAbout,
                          aboutBitmap, CRect{0, 0, kEditorWidth, kEditorHeight}, CPoint{0, 0});
    addView(aboutSplash);

    // The switch bitmap holds its two states one above the other, so a button is half as high as
    // the bitmap.
    const CCoord halfSwitch = switchBitmap->getHeight() / 2;
    for (const SwitchPlace& place : kSwitches) {
        // With a background 362 high the first switch gets 0.28 * 362 + 28 = 129.36, cut to 129.
        // The bottom is cut separately from the uncut top plus half the bitmap's height.
        const double top = 0.28 * backgroundHeight + place.below;
        const CRect size{101, static_cast<CCoord>(top), 101 + switchBitmap->getWidth(),
                         static_cast<CCoord>(top + halfSwitch)};
        COnOffButton* button = new COnOffButton(size, this, place.tag, switchBitmap, 0);
        this->*place.member = button;
        addView(button);
    }

    playButton = new COnOffButton(CRect{610, 300, 635, 312}, this, kTagPlay, playBitmap, 0);
    addView(playButton);

    dragBox = new CCustomTextLabel(CRect{645, 297, 735, 317}, nullptr, nullptr, 0);
    dragBox->setTag(kTagDragBox);
    dragBox->setBackColor(kDragBoxBackColor);
    dragBox->setText("DRAG - BOX");
    addView(dragBox);

    // This makes only the view; its native window follows in createList, at the end of open.
    list = new CListView(CRect{610, 47, 763, 240}, this, kTagPatternList, nullptr, 0);
    addView(list);

    for (const CategoryPlace& place : kCategories) {
        COnOffButton* button = new COnOffButton(place.size, this, place.tag, checkBitmap, 0);
        this->*place.button = button;
        addView(button);
    }
}

void Gui::close() {
    gate.close();
    takeDownWindow();
    // The views outlive the window, so the gate opens again and calls such as getDragFile still
    // find their objects. setParameter and getParameter see the null frame and do nothing or
    // return 0.
    gate.open();
}

// The callers close the gate first, because frame is a plain pointer that calls from the audio
// thread read inside the gate.
void Gui::takeDownWindow() {
    AEffGUIEditor::close(); // isOpen is false before anything goes
    if (frame != nullptr) {
        if (list != nullptr) {
            list->closeListWindow(); // its end of the edit gesture reaches the host through the frame
        }
        frame->forget();
        frame = nullptr;
    }
}

void Gui::idle() {
    armListRefill();
    AEffGUIEditor::idle();
}

// Leaves the frame and its own references to the views alone. Until the next open, the calls
// behind the gate find null members and skip them.
void Gui::deleteAllGUI() {
    gate.close();
    releaseObjects();
    gate.open();
}

void Gui::releaseObjects() {
    // Clearing the member makes a repeated release harmless: open and the destructor both come
    // here, perhaps after deleteAllGUI has already done the work.
    auto release = [](auto*& view) {
        if (view != nullptr) {
            view->forget();
            view = nullptr;
        }
    };
    for (const StatusLabel& place : kStatusLabels) {
        // The exchange clears the member before the label is given up, so a test made outside the
        // gate does not find a pointer whose reference is already gone.
        if (CTextLabel* label = std::atomic_ref<CTextLabel*>(this->*place.member).exchange(nullptr)) {
            label->forget();
        }
    }
    for (const KnobPlace& knob : kKnobs) {
        release(this->*knob.member);
    }
    for (const SwitchPlace& button : kSwitches) {
        release(this->*button.member);
    }
    for (const CategoryPlace& category : kCategories) {
        release(this->*category.button);
    }
    release(playButton);
    release(humanSlider);
    release(aboutSplash);
    release(dragBox);
    release(list);
    for (CBitmap* Gui::*member : kBitmapMembers) {
        if (CBitmap* bitmap = this->*member) {
            this->*member = nullptr;
            // One forget answers the remember in loadBitmap, the other the reference from
            // creation.
            bitmap->forget();
            bitmap->forget();
        }
    }
}

// Tags 10 to 13 are handled in the switch and the knob table holds 0 to 9, 14 and 15, so together
// they cover the sixteen parameters. The result may be null for a known tag too, when the control
// has been released or not yet built.
CControl* Gui::controlOf(int tag) const {
    switch (tag) {
    case 10:
        return thirdsSwitch;
    case 11:
        return hammerSwitch;
    case 12:
        return portamentoSwitch;
    case 13:
        return humanSlider;
    case kTagPlay:
        return playButton;
    default:
        break;
    }
    if (const CategoryPlace* category = categoryOf(tag)) {
        return this->*category->button;
    }
    for (const KnobPlace& knob : kKnobs) {
        if (knob.tag == tag) {
            return this->*knob.member;
        }
    }
    return nullptr;
}

void Gui::setParameter(int32_t index, float value) {
    // The use lasts until the function returns, which keeps open, close and deleteAllGUI from
    // replacing the objects meanwhile.
    GateUse use(gate);
    if (!use || frame == nullptr || index < 0 || index > kTagMelody || !isOpen()) {
        return;
    }
    // Indices between the three ranges, such as 16 to 99 and 105 to 107, pass the test above but
    // match no branch and have no effect.
    if (index < kParameterCount) {
        if (CControl* control = controlOf(index)) {
            control->setValue(value);
        }
    } else if (index >= kTagMemory && index <= kTagRootString) {
        setStatusText(index, value);
    } else if (index >= kTagRock) {
        if (CControl* button = controlOf(index)) {
            button->setValue(value);
            // Called explicitly so that the state record and the list's filter follow the button.
            // It also sends the value back to the effect under the button's tag.
            valueChanged(button);
        }
    }
}

void Gui::setStatusText(int index, float value) {
    char text[kStatusTextSize] = {};
    CTextLabel* label = nullptr;
    int entry = -1;
    switch (index) {
    case kTagMemory:
        label = memoryLabel;
        if (soundActive) {
            // Cut toward zero; a figure beyond the int range shows as its limit.
            const double megabytes = std::isnan(value) ? 0.0 : std::trunc(static_cast<double>(value));
            // The limits are compared as doubles before the cast, because converting a double
            // outside the int range is undefined. 512.7 shows as 512, and NaN became 0 above.
            const int shown = megabytes >= INT_MAX   ? INT_MAX
                              : megabytes <= INT_MIN ? INT_MIN
                                                     : static_cast<int>(megabytes);
            std::snprintf(text, sizeof text, "DDM Used: %d MB", shown);
        } else {
            std::snprintf(text, sizeof text, "CPU Used: %d %%", 0);
        }
        break;
    case kTagSoloMode:
        label = soloModeLabel;
        if ((entry = entryOf(soloModeNames, value)) >= 0) {
            std::strcpy(text, soloModeNames[entry]);
        }
        break;
    case kTagFret:
        label = fretLabel;
        if ((entry = entryOf(fretNames, value)) >= 0) {
            std::snprintf(text, sizeof text, "Fret: %s", fretNames[entry]);
        }
        break;
    case kTagArticulation:
        label = articulationLabel;
        if ((entry = entryOf(articulationNames, value)) >= 0) {
            std::strcpy(text, articulationNames[entry]);
        }
        break;
    // setParameter passes only 100 to 104, so what remains here is kTagRootString.
    default:
        label = rootStringLabel;
        if ((entry = entryOf(rootStringNames, value)) >= 0) {
            std::strcpy(text, rootStringNames[entry]);
        }
        break;
    }
    // A value outside its table leaves the label as it was.
    if (label != nullptr && (index == kTagMemory || entry >= 0)) {
        label->setText(text);
    }
}

float Gui::getParameter(int index) {
    GateUse use(gate);
    if (!use || frame == nullptr) {
        return 0.0f;
    }
    // Lets through 0 to 15, the play button at 106 and the categories at 108 to 111; the play
    // button can be read here although setParameter does not set it.
    if (index < 0 ||
        (index >= kParameterCount && index != kTagPlay && (index < kTagRock || index > kTagMelody))) {
        return 0.0f;
    }
    CControl* control = controlOf(index);
    return control != nullptr ? std::trunc(control->getValue()) : 0.0f;
}

// Runs on the GUI thread when the user moves a control, and on the thread that calls setParameter
// for a category button.
void Gui::valueChanged(CControl* control) {
    effect->setParameterAutomated(control->getTag(), control->getValue());
    const CategoryPlace* category = categoryOf(control->getTag());
    // Parameter controls and the play button are finished once the effect has the value. Without a
    // state record a category change stops here too, and the list keeps its filters.
    if (category == nullptr || state == nullptr) {
        return;
    }
    const int32_t shown = static_cast<int32_t>(std::trunc(control->getValue()));
    // The record's field is a plain integer, so the atomic access is made through a reference to
    // it.
    std::atomic_ref<int32_t>(state->*category->filter).store(shown, std::memory_order_relaxed);
    if (list != nullptr) {
        (list->*category->shown).store(shown, std::memory_order_relaxed);
        // This may run on the audio thread: the command and the list window are the GUI thread's.
        listRefillWanted.store(true, std::memory_order_release);
        list->setDirty(true);
        list->invalid();
    }
}

void Gui::armListRefill() {
    // The exchange takes the request and clears it, so several category changes between two idle
    // calls cause one refill. Its acquire order pairs with the release store in valueChanged,
    // which makes the new filter values visible here. Without a list the request is left standing.
    if (list == nullptr || !listRefillWanted.exchange(false, std::memory_order_acquire)) {
        return;
    }
    char* command = new char[CListView::kCommandSize]();
    std::snprintf(command, CListView::kCommandSize, "%sinit", samplesFolder);
    // The list takes ownership of the buffer. The command has to be in place before armRefill,
    // since a refill reads the folder from it.
    list->setCommand(command);
    list->armRefill();
}

long Gui::controlModifierClicked(CControl* control, long buttons) {
    return 0;
}

void Gui::controlBeginEdit(CControl* control) {}

void Gui::controlEndEdit(CControl* control) {}

void Gui::setStateObject(StateClass* record) {
    // Only the pointer is kept; the editor never deletes the record, so it has to outlive the
    // editor's use of it or be replaced by null.
    state = record;
}

void Gui::createList() {
    if (list == nullptr) {
        return;
    }
    // A folder that was found is kept for later opens; an empty one is looked up again at the next
    // open.
    if (samplesFolder[0] == 0) {
        char folder[sizeof samplesFolder] = {};
        // The whole zeroed buffer is copied, so the text of at most 256 characters stays
        // terminated in samplesFolder.
        std::memcpy(samplesFolder, GetSamplesFolderFromRegistry(folder), sizeof samplesFolder);
    }
    char* command = new char[CListView::kCommandSize]();
    std::snprintf(command, CListView::kCommandSize, "%sinit", samplesFolder);
    list->setCommand(command);
    // The gesture begun here is ended by closeListWindow when the window is taken down.
    list->beginEdit();
    list->takeFocus();
}

const char* Gui::getSelectedMIDIFileNameFromList() {
    GateUse use(gate);
    if (!use || list == nullptr) {
        return "";
    }
    const char* name = list->chosenName();
    // The result is the list's own stored text, not a copy, and it is never null: no choice and a
    // name that fails the test both give the empty text.
    return name != nullptr && endsLikePatternName(name) ? name : "";
}

char* Gui::GetSamplesFolderFromRegistry(char* buffer) {
    char folder[os::kSamplesFolderBytes];
    os::readSamplesFolder(folder);
    // At most 256 characters: byte 256 of the caller's zeroed buffer ends the longest.
    const std::size_t length = strnlen(folder, 256);
    std::memcpy(buffer, folder, length);
    return buffer;
}

char* Gui::getDragFile() {
    GateUse use(gate);
    // The drag box outlives close, so its path can still be had while the window is closed.
    return use && dragBox != nullptr ? dragBox->dragFile : nullptr;
}

void Gui::setDragFile(const char* path) {
    GateUse use(gate);
    // A null path leaves the previous one in place.
    if (!use || dragBox == nullptr || path == nullptr) {
        return;
    }
    dragBox->setDragFile(path);
}
