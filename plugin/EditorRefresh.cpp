#include "common/Relaxed.h"
#include "editor/Gui.h"
#include "engine/SampleLibrary.h"
#include "platform/os/Clock.h"
#include "plugin/SkarvoldeGuitar.h"

#include <atomic>

namespace {

// Milliseconds since the last full refresh.
constexpr uint32_t kGuiFullInterval = 2000; // memory figure and category buttons
constexpr uint32_t kGuiStatusDelay = 399;   // status texts in every block beyond this
constexpr uint32_t kGuiControlsDelay = 999; // parameter controls in every block beyond this
constexpr double kBytesPerMegabyte = 1000000.0;

// The editor publishes its status labels before its window counts as open.
bool hasStatusLabels(Gui& editor) {
    for (VSTGUI::CTextLabel* Gui::*label :
         {&Gui::memoryLabel, &Gui::soloModeLabel, &Gui::articulationLabel, &Gui::fretLabel}) {
        if (std::atomic_ref<VSTGUI::CTextLabel*>(editor.*label).load(std::memory_order_acquire) == nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace

void SkarvoldeGuitar::updateGUI(bool force) {
    const uint32_t sinceFull = os::tickCount() - lastGuiUpdateTick;
    if (master == nullptr || masterMissing || gui == nullptr || guiMissing || !gui->isOpen() ||
        !hasStatusLabels(*gui)) {
        return;
    }
    Gui& editor = *gui;
    const bool full = sinceFull >= kGuiFullInterval || force;
    if (full) {
        setParameter(kTagMemory,
                     static_cast<float>(static_cast<double>(mSampleMemory.load()) / kBytesPerMegabyte));
        // Straight to the editor: the buttons are put right also while the instrument is suspended.
        for (const CategoryFilter& filter : kCategoryFilters) {
            const float value = filterValue(filter);
            if (value != editor.getParameter(filter.tag)) {
                editor.setParameter(filter.tag, value);
            }
        }
    }
    if (sinceFull > kGuiStatusDelay || force) {
        setParameter(kTagSoloMode, static_cast<float>(state.soloMode));
        // In position mode the fret shows without the added 1.
        setParameter(kTagFret, static_cast<float>(state.positionMode ? state.fret : state.fret + 1));
        setParameter(kTagArticulation, static_cast<float>(state.articulation));
        setParameter(kTagRootString, static_cast<float>(state.rootString));
    }
    if (sinceFull > kGuiControlsDelay || force) {
        for (int32_t index = 0; index < kParameterCount; ++index) {
            const float value = getParameter(index);
            // A NaN on either side counts as different.
            if (!(value == editor.getParameter(index))) {
                editor.setParameter(index, value);
            }
        }
    }
    if (full) {
        lastGuiUpdateTick = os::tickCount();
    }
}
