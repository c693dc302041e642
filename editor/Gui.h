#pragma once

#include "common/UseGate.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CControl.h"

#include <atomic>
#include <cstdint>

struct StateClass;

namespace VSTGUI {
class CBitmap;
class CCustomTextLabel;
class CHorizontalSlider;
class CKnob;
class CListView;
class COnOffButton;
class CSplashScreen;
class CTextLabel;
} // namespace VSTGUI

// The instrument's editor: a fixed 775 by 362 window of kit controls on the module's bitmaps. The
// object lives with the instrument; each open builds the window's views and bitmaps anew, and
// close takes the window down while the views stay until the next open.
//
// The instrument calls setParameter, getParameter, getSelectedMIDIFileNameFromList, getDragFile and
// setDragFile from its audio thread. Those calls enter a gate; open, close, deleteAllGUI and the
// destructor close it while they create, replace or destroy the objects, and wait only for the calls
// already inside to leave. A call that finds the gate closed acts as if the window were closed, so
// the audio thread never waits for the GUI thread. The instrument tests the four status labels for
// existence outside the gate, after isOpen: the editor writes those members atomically.
class Gui : public AEffGUIEditor, public VSTGUI::CControlListener {
public:
    // Attaches itself to the instrument, which deletes it.
    explicit Gui(AudioEffect* effect);
    ~Gui() override;

    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    // Gives up the editor's references to everything that an earlier open created.
    void deleteAllGUI();

    // Instrument to editor: moves a parameter control, writes a status text or sets a category
    // button, while the window is open.
    void setParameter(int32_t index, float value) override;
    // The control's value cut to a whole number; 0 without a window or for other indices.
    float getParameter(int index);
    void setStateObject(StateClass* record);
    // The name chosen in the pattern list when it passes the name test, else an empty text; fit
    // for the audio thread (no allocation).
    const char* getSelectedMIDIFileNameFromList();
    // Fills the caller's zeroed buffer (at least 257 bytes) with the samples-folder setting, the
    // one the engine reads, and returns it.
    static char* GetSamplesFolderFromRegistry(char* buffer);
    // The drag box's path, or none before the window was first opened; read its text only on the
    // thread that calls setDragFile.
    char* getDragFile();
    // Hands the drag box the path of the pattern that was loaded; nothing without a drag box.
    void setDragFile(const char* path);

    void valueChanged(VSTGUI::CControl* control) override;
    long controlModifierClicked(VSTGUI::CControl* control, long buttons) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    char samplesFolder[512];
    char* loadedPatternName;
    int32_t patternPlaying;
    bool statesPushed;
    bool soundActive;
    VSTGUI::CTextLabel* memoryLabel;
    VSTGUI::CCustomTextLabel* dragBox;
    VSTGUI::CTextLabel* rootStringLabel;
    VSTGUI::CTextLabel* soloModeLabel;
    VSTGUI::CTextLabel* articulationLabel;
    VSTGUI::CTextLabel* fretLabel;
    VSTGUI::CBitmap* backgroundBitmap;
    VSTGUI::CBitmap* aboutBitmap;
    VSTGUI::CBitmap* knobHandleBitmap;
    VSTGUI::CBitmap* sliderHandleBitmap;
    VSTGUI::CBitmap* switchBitmap;
    VSTGUI::CBitmap* playBitmap;
    VSTGUI::CBitmap* checkBitmap;
    VSTGUI::CBitmap* bigKnobHandleBitmap;
    VSTGUI::CBitmap* smallKnobHandleBitmap;
    VSTGUI::CKnob* portamentoTimeKnob;
    VSTGUI::CKnob* releaseKnob;
    VSTGUI::CKnob* strumKnob;
    VSTGUI::CKnob* lowKnob;
    VSTGUI::CKnob* midKnob;
    VSTGUI::CKnob* highKnob;
    VSTGUI::CKnob* gainKnob;
    VSTGUI::CKnob* attackKnob;
    VSTGUI::CKnob* loFqKnob;
    VSTGUI::CKnob* hiFqKnob;
    VSTGUI::CKnob* roomKnob;
    VSTGUI::CKnob* dynamicsKnob;
    VSTGUI::CSplashScreen* aboutSplash;
    VSTGUI::COnOffButton* thirdsSwitch;
    VSTGUI::COnOffButton* hammerSwitch;
    VSTGUI::COnOffButton* portamentoSwitch;
    VSTGUI::COnOffButton* playButton;
    VSTGUI::CHorizontalSlider* humanSlider;
    VSTGUI::CListView* list;
    VSTGUI::COnOffButton* rockButton;
    VSTGUI::COnOffButton* metalButton;
    VSTGUI::COnOffButton* popButton;
    VSTGUI::COnOffButton* melodyButton;
    StateClass* state;

private:
    void setEditorRect();
    // Loads a bitmap into its member and takes the editor's own reference.
    VSTGUI::CBitmap* loadBitmap(VSTGUI::CBitmap* Gui::*member, int32_t id);
    // The editor's reference and the frame's.
    void addView(VSTGUI::CView* view);
    void buildViews(void* parentWindow);
    void createList();
    // Clears the stored host window and deletes the frame with its window; the views stay.
    void takeDownWindow();
    void releaseObjects();
    // The control of a tag 0 to 15, 106 or 108 to 111, or none.
    VSTGUI::CControl* controlOf(int tag) const;
    void setStatusText(int index, float value);
    // Gives the list its refill command on the GUI thread, after a category change.
    void armListRefill();

    UseGate gate;
    std::atomic<bool> listRefillWanted{false};
};
