#include "plugin/SkarvoldeGuitar.h"

void SkarvoldeGuitar::updateGUI(bool force) {
    // Hook: the throttled refresh of the open editor (memory, status texts, controls) lands here.
}
