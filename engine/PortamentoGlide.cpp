#include "common/Relaxed.h"
#include "engine/NoteLogic.h"
#include "engine/SkarvoldeMaster.h"

void SkarvoldeMaster::checkGlide(int voice, int hammer, int portamento) {
    GuitarVoice& control = poly.voices[voice];
    // The controller's age grows by 0.1 per 44.1 kHz sample while it plays; Portamento Time sets the step.
    const double threshold = (static_cast<float>(relaxedLoad(this->portamento)) + 0.2f) * 600.0f;
    if (!(control.age >= threshold || control.age == 0.0) || control.link != 1 || control.mode != -1 ||
        control.glideNote == control.glideTarget) {
        return;
    }
    const int current = control.glideNote;
    releaseNote(*this, current, true);
    control.active = 1;
    control.velocity = 0.0; // silent from the first step on
    control.glideNote = current < control.glideTarget ? current + 1 : current - 1;
    control.age = 0.0;
    const int step = addNote(control.glideNote, kGlideStepVelocity, 0, hammer, portamento, -1.0f);
    if (step >= 0) {
        GuitarVoice& next = poly.voices[step];
        setUpHandover(next, sampleRate);
        next.link = 1;
        next.active = 1;
    }
}
