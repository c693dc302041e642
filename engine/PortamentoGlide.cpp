#include "engine/SkarvoldeMaster.h"

void SkarvoldeMaster::checkGlide(int voice, int hammer, int portamento) {
    // Hook: the portamento glide check and glide step of the note logic land here.
}
