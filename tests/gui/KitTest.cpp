/*
 * Checks a GUI toolkit's reference counting, mouse routing, focus, controls and labels without
 * opening a window, then the plug-in editor against a recorded host. Each fixture test builds a
 * frame, puts views on it and calls the frame's mouse and idle functions directly. Probe views,
 * the listener and the editor interface all append to one shared log, so a single comparison
 * settles both what was called and in which order. Views handed to the frame belong to it;
 * bitmaps, copies and views kept outside it must be forgotten by the test, because teardown
 * compares the number of live objects with the number before the test. The last test uses a real
 * effect and editor, with a log of its own for the calls that reach the host.
 */
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CHorizontalSlider.h"
#include "platform/gui/CKnob.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CSplashScreen.h"
#include "platform/gui/CTextLabel.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// Outlives the tests: views destroyed in one test's teardown still write here, so SetUp has to
// empty it before the next test.
std::vector<std::string> events;

// A view that records what reaches it and answers the mouse as it is told.
class ProbeView : public CView {
public:
    ProbeView(const CRect& size, const char* name, int32_t answer = kMouseEventHandled)
        : CView(size), name(name), answer(answer) {}
    // Logging from the destructor lets a test see the exact forget() that ended the view, not just
    // that it is gone later.
    ~ProbeView() override { events.push_back(name + " destroyed"); }
    int32_t onMouseDown(CPoint& where, const long&) override {
        events.push_back(name + " down " + std::to_string(where.h) + "," + std::to_string(where.v));
        // The answer steers the frame: not handled sends the press on to the view below, and the
        // "don't need" answer keeps later moves and the release away.
        return answer;
    }
    int32_t onMouseMoved(CPoint&, const long&) override {
        events.push_back(name + " moved");
        return kMouseEventHandled;
    }
    int32_t onMouseUp(CPoint&, const long&) override {
        events.push_back(name + " up");
        return kMouseEventHandled;
    }
    void looseFocus() override { events.push_back(name + " looseFocus"); }
    void takeFocus() override { events.push_back(name + " takeFocus"); }

    std::string name;
    int32_t answer;
};

class RecordingListener : public CControlListener {
public:
    void valueChanged(CControl* control) override {
        events.push_back("changed " + std::to_string(control->getTag()));
    }
    long controlModifierClicked(CControl* control, long) override {
        events.push_back("modifier " + std::to_string(control->getTag()));
        return modifierAnswer;
    }
    void controlBeginEdit(CControl* control) override {
        events.push_back("listener begin " + std::to_string(control->getTag()));
    }
    void controlEndEdit(CControl* control) override {
        events.push_back("listener end " + std::to_string(control->getTag()));
    }
    // What the listener answers to a click with a modifier key: non-zero makes the control leave
    // the click alone, 0 lets it go on as an ordinary click.
    long modifierAnswer = 0;
};

class RecordingEditor : public VSTGUIEditorInterface {
public:
    void beginEdit(int32_t tag) override { events.push_back("editor begin " + std::to_string(tag)); }
    void endEdit(int32_t tag) override { events.push_back("editor end " + std::to_string(tag)); }
};

class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        // Counted before the frame exists, so the frame itself has to be gone again when TearDown
        // compares.
        liveBefore = CBaseObject::liveObjects();
        frame = new CFrame(CRect{0, 0, 775, 362}, nullptr, &editor);
    }
    void TearDown() override {
        // A test that releases the frame itself sets the pointer to null, otherwise this would
        // release it a second time.
        if (frame != nullptr) {
            frame->forget();
        }
        // Catches a missing forget() in the test as well as in the toolkit: a bitmap or copy whose
        // creation reference is still held fails here.
        EXPECT_EQ(CBaseObject::liveObjects(), liveBefore);
    }
    // Adds a view as the editor does: the view's creation reference goes to the frame.
    template <typename View> View* add(View* view) {
        // The view now has two references, its creation reference and the one addView takes, and
        // the frame drops both when it goes. The returned pointer is therefore borrowed: use it
        // while the frame lives and don't forget() it.
        frame->addView(view);
        return view;
    }
    int32_t down(CCoord h, CCoord v, long buttons = kLButton) {
        // The frame takes the point by non-const reference, so it needs a named local variable.
        CPoint where{h, v};
        return frame->onMouseDown(where, buttons);
    }
    void moved(CCoord h, CCoord v) {
        CPoint where{h, v};
        frame->onMouseMoved(where, kLButton);
    }
    void up(CCoord h, CCoord v) {
        CPoint where{h, v};
        // No button is held any more at the release, hence 0, while moved() reports the left
        // button as down.
        frame->onMouseUp(where, 0);
    }

    int32_t liveBefore = 0;
    RecordingEditor editor;
    RecordingListener listener;
    CFrame* frame = nullptr;
};

} // namespace

// The view never joins the frame, so the test itself gives back both references: 1 at creation, 2
// after remember(), 1 and still alive after the first forget(), destroyed by the second.
TEST_F(Kit, ForgetDestroysAtTheLastReference) {
    auto* view = new ProbeView(CRect{0, 0, 10, 10}, "view");
    EXPECT_EQ(CBaseObject::liveObjects(), liveBefore + 2); // the frame and the view
    view->remember();
    EXPECT_EQ(view->getNbReference(), 2);
    view->forget();
    EXPECT_TRUE(events.empty());
    view->forget();
    EXPECT_EQ(events, std::vector<std::string>{"view destroyed"});
}

// The count runs 1 at creation, 2 with remember(), 3 with addView. The frame drops two, so the
// extra reference keeps the view alive at 1, and its frame and parent pointers must be cleared or
// they would dangle.
TEST_F(Kit, FrameTakesAReferenceAndDropsTwoWhenItGoes) {
    auto* view = new ProbeView(CRect{0, 0, 10, 10}, "view");
    view->remember(); // the editor's own reference
    frame->addView(view);
    EXPECT_EQ(view->getNbReference(), 3);
    EXPECT_EQ(view->getFrame(), frame);
    EXPECT_EQ(view->getParentView(), frame);
    frame->addView(view); // a second add changes nothing
    EXPECT_EQ(frame->getNbViews(), 1);
    EXPECT_EQ(view->getNbReference(), 3);

    frame->forget();
    frame = nullptr;
    EXPECT_EQ(view->getNbReference(), 1);
    EXPECT_EQ(view->getFrame(), nullptr);
    EXPECT_EQ(view->getParentView(), nullptr);
    EXPECT_TRUE(events.empty());
    view->forget();
    EXPECT_EQ(events, std::vector<std::string>{"view destroyed"});
}

// One reference from creation, one from the knob and one from the button make 3, and the frame's
// background makes 4. Releasing the frame also destroys its two views, which gives back three and
// leaves the test's own.
TEST_F(Kit, ViewsHoldTheirBitmaps) {
    auto* bitmap = new CBitmap(CResourceDescription(4));
    EXPECT_EQ(bitmap->getWidth(), 8);
    EXPECT_EQ(bitmap->getHeight(), 8);
    add(new CKnob(CRect{0, 0, 50, 50}, nullptr, 0, nullptr, bitmap));
    add(new COnOffButton(CRect{0, 0, 25, 12}, nullptr, 1, bitmap));
    EXPECT_EQ(bitmap->getNbReference(), 3);
    frame->setBackground(bitmap);
    EXPECT_EQ(bitmap->getNbReference(), 4);
    frame->forget();
    frame = nullptr;
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->forget();
}

// A resource that can't be found still yields a usable object of size 0 by 0, which has to be
// forgotten like any other.
TEST_F(Kit, MissingResourceGivesAnEmptyBitmap) {
    auto* bitmap = new CBitmap(CResourceDescription(999));
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getHeight(), 0);
    bitmap->forget();
}

TEST_F(Kit, ContainersAnswerTheContainerQuestionAndTheFrameTheLostFocus) {
    auto* view = add(new ProbeView(CRect{0, 0, 10, 10}, "view"));
    EXPECT_EQ(frame->notify(view, kMsgCheckIfViewContainer), kMessageNotified);
    EXPECT_EQ(view->notify(view, kMsgCheckIfViewContainer), kMessageUnknown);
    EXPECT_EQ(frame->notify(view, kMsgLooseFocus), kMessageNotified);
    EXPECT_EQ(view->notify(view, kMsgLooseFocus), kMessageUnknown);
    // A null message must come back as unknown, even from the frame, which knows both messages
    // above.
    EXPECT_EQ(frame->notify(view, nullptr), kMessageUnknown);
}

TEST_F(Kit, FocusChangeTellsOnlyThePreviousView) {
    auto* first = add(new ProbeView(CRect{0, 0, 10, 10}, "first"));
    auto* second = add(new ProbeView(CRect{20, 0, 30, 10}, "second"));
    frame->setFocusView(first);
    // Setting the same view again is no change: the log below holds a single looseFocus for the
    // first view.
    frame->setFocusView(first);
    frame->setFocusView(second);
    EXPECT_EQ(frame->getFocusView(), second);
    // The probe would also log takeFocus, so this shows that setFocusView doesn't call it on the
    // new view.
    EXPECT_EQ(events, std::vector<std::string>{"first looseFocus"});

    events.clear();
    // The point lies outside both views, so the loss of focus comes from the frame and not from a
    // view taking the click.
    down(100, 100); // a click clears the focus view before it is routed
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"second looseFocus"});
}

TEST_F(Kit, MouseGoesToTheTopViewThatHandlesIt) {
    add(new ProbeView(CRect{0, 0, 100, 100}, "below"));
    // Added last, so it lies on top and is asked first; its refusal passes the press to the view
    // below.
    add(new ProbeView(CRect{0, 0, 50, 50}, "above", kMouseEventNotHandled));
    EXPECT_EQ(down(10, 20), kMouseEventHandled);
    // The point is inside both views, yet only the one that handled the press gets the move:
    // routing follows the press, not the position.
    moved(12, 22);
    up(12, 22);
    moved(14, 24); // after the press ends no view gets moves
    EXPECT_EQ(events,
              (std::vector<std::string>{"above down 10,20", "below down 10,20", "below moved", "below up"}));

    events.clear();
    EXPECT_EQ(down(200, 200), kMouseEventNotHandled);
    EXPECT_TRUE(events.empty());
}

TEST_F(Kit, ViewThatWantsNoMovedOrUpEventsGetsNone) {
    add(new ProbeView(CRect{0, 0, 100, 100}, "once", kMouseDownEventHandledButDontNeedMovedOrUpEvents));
    EXPECT_EQ(down(5, 5), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    moved(6, 6);
    up(6, 6);
    EXPECT_EQ(events, std::vector<std::string>{"once down 5,5"});
}

// Losing the capture sends the pressed view its missing release. The second call finds no press in
// progress, so the log holds exactly one "up".
TEST_F(Kit, LostCaptureEndsThePress) {
    add(new ProbeView(CRect{0, 0, 100, 100}, "view"));
    down(5, 5);
    moved(7, 8);
    frame->mouseCaptureLost();
    frame->mouseCaptureLost();
    EXPECT_EQ(events, (std::vector<std::string>{"view down 5,5", "view moved", "view up"}));
}

TEST_F(Kit, ControlValueStaysWithinItsRangeAndMarksChanges) {
    auto* control = add(new COnOffButton(CRect{0, 0, 25, 12}, &listener, 3, nullptr));
    // Clears whatever marks creation and adding left, so that later dirty checks reflect setValue
    // alone.
    frame->idle();
    EXPECT_FALSE(control->isDirty());
    // Values are held in 0..1: -2 becomes 0 and 7 becomes 1. NaN needs its own row because every
    // ordered comparison with it is false, so a plain clamp could let it through. The last row
    // leaves the control at 1, which the unchanged-value check below relies on.
    const struct {
        float given;
        float kept;
    } cases[] = {{0.3f, 0.3f}, {-2.0f, 0.0f}, {7.0f, 1.0f}, {NAN, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        control->setValue(c.given);
        EXPECT_EQ(control->getValue(), c.kept) << c.given;
    }
    frame->idle();
    control->setValue(1.0f);
    EXPECT_FALSE(control->isDirty()) << "an unchanged value needs no redraw";
    EXPECT_FALSE(frame->needsRedraw());
    control->setValue(0.5f);
    EXPECT_TRUE(frame->needsRedraw());
    frame->idle();
    EXPECT_FALSE(frame->needsRedraw());
    EXPECT_TRUE(events.empty()) << "setValue tells no listener";
}

// The calls nest: the listener hears the beginning first and the end last, with the editor's pair
// inside. beginEdit also makes the control the focus view.
TEST_F(Kit, EditGesturesReachListenerFocusAndEditor) {
    auto* control = add(new COnOffButton(CRect{0, 0, 25, 12}, &listener, 7, nullptr));
    control->beginEdit();
    EXPECT_EQ(frame->getFocusView(), control);
    control->endEdit();
    EXPECT_EQ(events, (std::vector<std::string>{"listener begin 7", "editor begin 7", "editor end 7",
                                                "listener end 7"}));
}

// A single press is a whole gesture: begin, change and end are all logged before down() returns,
// and the answer tells the frame not to send a release.
TEST_F(Kit, OnOffButtonFlipsOnALeftClick) {
    auto* button = add(new COnOffButton(CRect{10, 10, 35, 22}, &listener, 106, nullptr));
    EXPECT_EQ(down(12, 12), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(button->isOn());
    EXPECT_EQ(events, (std::vector<std::string>{"listener begin 106", "editor begin 106", "changed 106",
                                                "editor end 106", "listener end 106"}));
    down(12, 12);
    EXPECT_EQ(button->getValue(), 0.0f);

    button->setValue(0.7f); // on at 1 only: the next click switches it on
    EXPECT_FALSE(button->isOn());
    down(12, 12);
    EXPECT_EQ(button->getValue(), 1.0f);

    events.clear();
    // The right button is refused without starting a gesture, which leaves the press free for a
    // view underneath.
    EXPECT_EQ(down(12, 12, kRButton), kMouseEventNotHandled);
    EXPECT_TRUE(events.empty());
}

// The listener is asked before anything else happens. When it takes the click, no gesture starts
// and the value stays 0; when it answers 0, the button flips as usual and "modifier 10" comes
// first in the log.
TEST_F(Kit, ModifierClickThatTheListenerTakesLeavesTheControl) {
    auto* button = add(new COnOffButton(CRect{10, 10, 35, 22}, &listener, 10, nullptr));
    listener.modifierAnswer = 1;
    down(12, 12, kLButton | kShift);
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(events, std::vector<std::string>{"modifier 10"});

    events.clear();
    listener.modifierAnswer = 0;
    down(12, 12, kLButton | kControl);
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(events.front(), "modifier 10");
}

TEST_F(Kit, KnobHandleRunsFromLowerLeftOverTheTopToLowerRight) {
    auto* handle = new CBitmap(CResourceDescription(4)); // 8 by 8
    auto* knob = add(new CKnob(CRect{230, 120, 280, 170}, &listener, 0, nullptr, handle));
    // The knob holds its own reference by now, so the test can give up the creation reference at
    // once.
    handle->forget();
    // Radius 25 - 4 - 3 = 18 around the centre (255, 145); the corner is 4 pixels up and left.
    const CPoint top = knob->handlePosition(0.5f);
    EXPECT_EQ(top.h, 251);
    EXPECT_EQ(top.v, 145 - 18 - 4);
    const CPoint low = knob->handlePosition(0.0f);
    const CPoint high = knob->handlePosition(1.0f);
    EXPECT_EQ(low.v, high.v);
    EXPECT_EQ(low.h - 251, 251 - high.h);
    EXPECT_LT(low.h, 251);
    // The ends of the travel lie on the diagonals, 18 * sqrt(0.5) = 12.73 pixels from the centre
    // each way. The corner at 0 is then 255 - 12.73 - 4 = 238.27, rounded to 238, and 145 + 12.73
    // - 4 = 153.73, rounded to 154. At 1 it is 264 across, 13 pixels from 251 on the other side.
    EXPECT_EQ(low.h, static_cast<CCoord>(std::floor(255 - 18 * std::sqrt(0.5) - 4 + 0.5)));
    EXPECT_EQ(low.v, static_cast<CCoord>(std::floor(145 + 18 * std::sqrt(0.5) - 4 + 0.5)));
}

// Travel up and to the right adds up, with 150 pixels for the full range: 0.2 + 30/150 = 0.4, and
// with 15 more to the right 0.2 + 45/150 = 0.5. A move of 500 pixels would give about 3.5 and is
// held at 1. The moves and the release far outside the knob still reach it, because it took the
// press.
TEST_F(Kit, KnobDragTurnsItWithinAGesture) {
    auto* knob = add(new CKnob(CRect{230, 120, 280, 170}, &listener, 0, nullptr, nullptr));
    knob->setValue(0.2f);
    EXPECT_EQ(down(255, 145), kMouseEventHandled);
    moved(255, 145 - 30); // 30 of 150 pixels up
    EXPECT_FLOAT_EQ(knob->getValue(), 0.4f);
    moved(255 + 15, 145 - 30); // and 15 to the right
    EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
    moved(255, 145 - 500);
    EXPECT_EQ(knob->getValue(), 1.0f);
    moved(255, 145 - 600); // no change, no report
    up(255, 145 - 600);
    EXPECT_EQ(events, (std::vector<std::string>{"listener begin 0", "editor begin 0", "changed 0",
                                                "changed 0", "changed 0", "editor end 0", "listener end 0"}));
}

// The handle's left edge travels from 50 to 352, a span of 302, so half way is 50 + 151 = 201. The
// mouse holds the handle by its centre, 4 pixels in: a press at 205 puts the edge at 201 and the
// value at 0.5. A mouse at 400 or 0 would put the edge at 396 or -4, which is held at 352 or 50.
TEST_F(Kit, SliderHandleFollowsTheMouseBetweenItsPositions) {
    auto* handle = new CBitmap(CResourceDescription(8)); // 8 by 8
    auto* slider = add(new CHorizontalSlider(CRect{50, 84, 360, 92}, &listener, 13, 50, 352, handle, nullptr,
                                             CPoint{0, 0}, kLeft));
    handle->forget();
    // The constructor is given kLeft alone; the slider adds the horizontal bit itself.
    EXPECT_EQ(slider->getStyle(), kLeft | kHorizontal);
    EXPECT_EQ(slider->handleLeft(0.0f), 50);
    EXPECT_EQ(slider->handleLeft(1.0f), 352);
    EXPECT_EQ(slider->handleLeft(0.5f), 201);

    down(54 + 151, 88); // the handle's centre under the mouse: left edge at 201
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    moved(400, 88);
    EXPECT_EQ(slider->getValue(), 1.0f);
    moved(0, 88);
    EXPECT_EQ(slider->getValue(), 0.0f);
    up(0, 88);
    EXPECT_EQ(events.back(), "listener end 13");
}

TEST_F(Kit, SplashShowsItsBitmapOverTheAreaUntilTheNextClick) {
    auto* about = new CBitmap(CResourceDescription(7));
    add(new ProbeView(CRect{0, 0, 775, 362}, "below"));
    auto* splash =
        add(new CSplashScreen(CRect{540, 302, 590, 352}, nullptr, 200, about, CRect{0, 0, 775, 362}));
    about->forget();
    EXPECT_EQ(down(10, 10), kMouseEventHandled); // outside the hot spot
    // Ends the press the probe below has taken, and its events are then cleared so the log shows
    // only what the splash lets through.
    up(10, 10);
    events.clear();

    // A click in the hot spot makes the splash the modal view and enlarges it to the display area.
    // Closing must undo both, or it would go on covering the views below.
    EXPECT_EQ(down(560, 320), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(splash->isShown());
    EXPECT_EQ(frame->getModalView(), splash);
    EXPECT_EQ(splash->getViewSize(), (CRect{0, 0, 775, 362}));
    down(10, 10); // only the splash gets the mouse now, and it closes
    EXPECT_FALSE(splash->isShown());
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_EQ(splash->getViewSize(), (CRect{540, 302, 590, 352}));
    // Neither the opening nor the closing click got through to the probe, although it covers both
    // points.
    EXPECT_TRUE(events.empty());
    down(560, 320, kRButton); // the right button passes to the view below
    EXPECT_FALSE(splash->isShown());
    EXPECT_EQ(events, std::vector<std::string>{"below down 560,320"});
}

TEST_F(Kit, TextLabelKeepsItsOwnCopyAndRedrawsOnlyOnChange) {
    auto* label = add(new CTextLabel(CRect{0, 0, 100, 20}, nullptr, nullptr, 0));
    char text[CTextLabel::kTextCapacity];
    label->getText(text, sizeof text);
    EXPECT_STREQ(text, "");
    char source[32] = "Fret: E(0)";
    label->setText(source);
    // Changing the caller's buffer afterwards must not show in the label, which it would if the
    // label had kept the pointer.
    source[0] = 'X';
    label->getText(text, sizeof text);
    EXPECT_STREQ(text, "Fret: E(0)");
    // Clears the mark of the first setText; without it the next check could not tell whether
    // setting the same text marks the label again.
    frame->idle();
    label->setText("Fret: E(0)");
    EXPECT_FALSE(label->isDirty());
    // A shorter text that matches the start of the old one still counts as a change, so comparing
    // just the new text's length would miss it.
    label->setText("Fret: E(");
    EXPECT_TRUE(label->isDirty());

    const std::string longText(400, 'a');
    // Of 400 characters 255 are kept. Reading into a smaller buffer cuts again and leaves room for
    // the terminator: four bytes hold "aaa". A null text empties the label.
    label->setText(longText.c_str());
    label->getText(text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(255, 'a'));
    char small[4];
    label->getText(small, sizeof small);
    EXPECT_STREQ(small, "aaa");
    label->setText(nullptr);
    label->getText(text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(Kit, TypesAnswerForThemselvesAndTheirBases) {
    auto* label = add(new CTextLabel(CRect{0, 0, 100, 20}));
    auto* knob = add(new CKnob(CRect{0, 0, 50, 50}, nullptr, 0, nullptr, nullptr));
    // Each class answers to its own name and to those of its bases, but not to a sibling's: a
    // label is no CKnob and a knob no CParamDisplay.
    for (const char* name : {"CTextLabel", "CParamDisplay", "CControl", "CView"}) {
        EXPECT_TRUE(label->isTypeOf(name)) << name;
    }
    EXPECT_FALSE(label->isTypeOf("CKnob"));
    EXPECT_TRUE(knob->isTypeOf("CKnob"));
    EXPECT_FALSE(knob->isTypeOf("CParamDisplay"));
    EXPECT_TRUE(frame->isTypeOf("CViewContainer"));

    // The copy starts with a count of 1 that belongs to the caller, whatever the original's count,
    // and it is not on the frame. Without the forget() below it would fail the live-object check.
    CView* copy = knob->newCopy();
    EXPECT_TRUE(copy->isTypeOf("CKnob"));
    EXPECT_EQ(copy->getViewSize(), knob->getViewSize());
    EXPECT_EQ(copy->getNbReference(), 1);
    copy->forget();
}

namespace {

std::vector<std::string> hostCalls;

// Records the two edit opcodes and ignores the rest, so other calls the effect or editor makes to
// the host don't disturb the comparison. The version question gets a real answer, every other
// opcode 0.
intptr_t recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float) {
    if (opcode == vst::kHostBeginEdit || opcode == vst::kHostEndEdit) {
        hostCalls.push_back(std::to_string(opcode) + " " + std::to_string(index));
    }
    return opcode == vst::kHostVersion ? vst::kVstVersion : 0;
}

class SilentEffect : public AudioEffectX {
public:
    SilentEffect() : AudioEffectX(recordingHost, 0, 1) {}
    // Leaves the buffers untouched; the test below never renders, but the effect has to define
    // this to be created.
    void processReplacing(float**, float**, int32_t) override {}
};

} // namespace

// The editor attaches itself to the effect when constructed, and the effect owns it from then on,
// so deleting the editor as well would free it twice.
TEST(AEffGUIEditor, AttachesToTheEffectAndPassesEditGestures) {
    hostCalls.clear();
    auto* effect = new SilentEffect;
    auto* editor = new AEffGUIEditor(effect);
    EXPECT_EQ(effect->getEditor(), editor);
    ERect* rect = nullptr;
    EXPECT_TRUE(editor->getRect(&rect));
    EXPECT_NE(rect, nullptr);
    EXPECT_FALSE(editor->getRect(nullptr));

    EXPECT_FALSE(editor->isOpen());
    // Its address merely serves as a non-null parent window pointer.
    int parent = 0;
    EXPECT_TRUE(editor->open(&parent));
    EXPECT_TRUE(editor->isOpen());
    editor->idle(); // no frame: nothing to redraw
    editor->close();
    EXPECT_FALSE(editor->isOpen());

    // Edit gestures reach the host even with the editor closed. The tag arrives as the parameter
    // index, and the expected strings also pin the opcode numbers, 43 for begin and 44 for end.
    editor->beginEdit(5);
    editor->endEdit(5);
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"43 5", "44 5"}));
    delete effect; // deletes the editor too
}
