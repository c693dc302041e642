#include "common/Relaxed.h"
#include "editor/Gui.h"
#include "engine/SkarvoldeMaster.h"
#include "plugin/SkarvoldeGuitar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kFirstStatusIndex = 100; // memory, solo mode, fret, articulation, root string
constexpr int32_t kLastStatusIndex = 104;
constexpr int32_t kDisplayLength = 8;
constexpr int32_t kProgramNameLength = 24;

bool isParameter(int32_t index) {
    return index >= 0 && index < kParameterCount;
}

// The whole-number part of a switch value. A host may send anything: values beyond the int32
// range saturate and a value that is not a number counts as 0, where a plain conversion would
// be undefined.
int32_t wholePart(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// At most limit characters, the rest up to and including destination[limit] zero.
void copyText(char* destination, const char* text, int32_t limit) {
    int32_t n = 0;
    for (; n < limit && text[n] != 0; ++n) {
        destination[n] = text[n];
    }
    for (; n <= limit; ++n) {
        destination[n] = 0;
    }
}

} // namespace

float SkarvoldeGuitar::soundValue(int32_t index) {
    // The host's value is stored as received, but one beyond 0..1 would blast through the gains
    // and stay in the filter, booster and room states, and one that is not a number would keep
    // the instrument silent or broken until a rebuild.
    const float value = getParameter(index);
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

int32_t SkarvoldeGuitar::soundSwitch(int32_t index) {
    return static_cast<int32_t>(soundValue(index));
}

void SkarvoldeGuitar::setParameter(int32_t index, float value) {
    // A host restores a saved project before it resumes the instrument: the parameters are kept
    // while suspended, only the editor refresh's status values are not.
    if (gui == nullptr || (relaxedLoad(suspended) && !isParameter(index))) {
        return;
    }
    if (isParameter(index)) {
        const ParameterInfo& parameter = kParameters[index];
        ParameterValue stored;
        if (parameter.whole) {
            stored.whole = wholePart(value);
        } else {
            stored.real = value;
        }
        relaxedStore(programs[curProgram].values[parameter.slot], stored);
        relaxedStore(values[parameter.slot], stored);
        gui->setParameter(index, value);
    } else if (index >= kFirstStatusIndex && index <= kLastStatusIndex) {
        gui->setParameter(index, value);
    }
    valuesChanged();
}

float SkarvoldeGuitar::getParameter(int32_t index) {
    if (!isParameter(index)) {
        return 0.0f;
    }
    const ParameterValue value = relaxedLoad(valueOf(index));
    return kParameters[index].whole ? static_cast<float>(value.whole) : value.real;
}

void SkarvoldeGuitar::valuesChanged() {
    valuesVersion.fetch_add(1, std::memory_order_release);
}

void SkarvoldeGuitar::takeNewValues() {
    const uint32_t version = valuesVersion.load(std::memory_order_acquire);
    if (version != engineValuesVersion) {
        engineValuesVersion = version;
        pushEngineValues(*master);
    }
}

void SkarvoldeGuitar::pushEngineValues(SkarvoldeMaster& engine) {
    relaxedStore(engine.release, static_cast<double>(soundValue(kRelease)));
    relaxedStore(engine.strum, static_cast<double>(soundValue(kStrum)));
    relaxedStore(engine.portamento, static_cast<double>(soundValue(kPortamentoTime)));
    EqState& bands = *engine.equalizer->bands;
    relaxedStore(bands.lowGain, static_cast<double>(soundValue(kLow)));
    relaxedStore(bands.midGain, static_cast<double>(soundValue(kMid)));
    relaxedStore(bands.highGain, static_cast<double>(soundValue(kHigh)));
    const float attack = soundValue(kAttack);
    const float loFq = soundValue(kLoFq);
    const float hiFq = soundValue(kHiFq);
    relaxedStore(engine.gain, soundValue(kGain));
    relaxedStore(engine.attack, attack);
    relaxedStore(engine.loFq, loFq);
    relaxedStore(engine.hiFq, hiFq);
    for (GuitarVoice& voice : engine.poly.voices) {
        relaxedStore(voice.shaper.tone, attack);
        relaxedStore(voice.shaper.loFq, loFq);
        relaxedStore(voice.shaper.hiFq, hiFq);
    }
}

void SkarvoldeGuitar::setProgram(int32_t program) {
    // Like the parameters, a program restored before the resume is kept.
    if (program < 0 || program >= kProgramCount) {
        return;
    }
    applyProgram(program);
}

void SkarvoldeGuitar::applyProgram(int32_t program) {
    curProgram = program;
    for (int slot = 0; slot < kParameterCount; ++slot) {
        relaxedStore(values[slot], relaxedLoad(programs[program].values[slot]));
    }
    // The editor is not told: its refresh brings the controls up to date.
    valuesChanged();
}

void SkarvoldeGuitar::setProgramName(char* name) {
    copyText(programs[curProgram].name, name, kProgramNameLength);
}

void SkarvoldeGuitar::getProgramName(char* name) {
    copyText(name, programs[curProgram].name, kProgramNameLength);
}

bool SkarvoldeGuitar::getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    if (index < 0 || index >= kProgramCount) {
        return false;
    }
    copyText(text, programs[index].name, kProgramNameLength);
    return true;
}

void SkarvoldeGuitar::getParameterName(int32_t index, char* text) {
    copyText(text, isParameter(index) ? kParameters[index].name : "", kDisplayLength);
}

void SkarvoldeGuitar::getParameterLabel(int32_t index, char* label) {
    copyText(label, isParameter(index) ? kParameters[index].label : "", kDisplayLength);
}

void SkarvoldeGuitar::getParameterDisplay(int32_t index, char* text) {
    text[0] = 0;
    if (!isParameter(index)) {
        return;
    }
    const float value = getParameter(index);
    if (index == kRelease) {
        float2string(value, text, kDisplayLength);
    } else if (kParameters[index].whole) {
        int2string(value, text, kDisplayLength);
    } else {
        int2string(value * 100.0f, text, kDisplayLength);
    }
}
