/*
 * Bridges the host's C record and the C++ plug-in object. The constructor fills the record with
 * plain functions that recover the object from the record's object field and forward to its
 * virtual methods; the dispatcher then turns the opcodes it knows into single operations. Requests
 * to the host go the other way through callHost, which hands over the same record. The record
 * lives inside the object, so both end together when the host closes the plug-in.
 */
#include "platform/vst/AudioEffect.h"

#include "platform/vst/AEffEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

intptr_t dispatchEffect(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                        float opt) {
    AudioEffect* effect = AudioEffect::of(record);
    if (effect == nullptr) {
        return 0;
    }
    // Runs before the delete below, so that an override of close() still finds the whole object.
    const intptr_t result = effect->dispatcher(opcode, index, value, ptr, opt);
    if (opcode == vst::kPlugClose) {
        // The host's close ends the instance: nothing may touch the record afterwards.
        delete effect;
    }
    return result;
}

void processEffect(AEffect* record, float** inputs, float** outputs, int32_t sampleFrames) {
    AudioEffect::of(record)->processReplacing(inputs, outputs, sampleFrames);
}

void setEffectParameter(AEffect* record, int32_t index, float value) {
    AudioEffect::of(record)->setParameter(index, value);
}

float getEffectParameter(AEffect* record, int32_t index) {
    return AudioEffect::of(record)->getParameter(index);
}

// The text buffer must hold maxLength + 1 characters, since strncpy adds no terminator to a text
// it cuts. With maxLength 4, "12.50" becomes "12.5"; a negative limit counts as 0 and gives an
// empty text.
void copyLimited(const char* source, char* text, int32_t maxLength) {
    if (maxLength < 0) {
        maxLength = 0;
    }
    std::strncpy(text, source, static_cast<std::size_t>(maxLength));
    text[maxLength] = 0;
}

} // namespace

AudioEffect::AudioEffect(audioMasterCallback host, int32_t programCount, int32_t parameterCount)
    : host(host), numPrograms(programCount), numParams(parameterCount) {
    // Fields not set below, such as the flags, the reserved ones and the double-precision
    // callback, stay zero until something sets them.
    std::memset(&effect, 0, sizeof effect);
    effect.magic = vst::kEffectMagic;
    effect.dispatcher = dispatchEffect;
    // This slot and processReplacing share one function, so the plug-in renders the same way
    // whichever of them the host calls.
    effect.process = processEffect;
    effect.setParameter = setEffectParameter;
    effect.getParameter = getEffectParameter;
    // The counts are held twice: the record's are for the host to read, the members' for the
    // dispatcher's range checks.
    effect.numPrograms = programCount;
    effect.numParams = parameterCount;
    // Starting values that setNumInputs and setNumOutputs replace.
    effect.numInputs = 1;
    effect.numOutputs = 2;
    effect.ioRatio = 1.0f;
    effect.object = this;
    effect.version = 1;
    effect.processReplacing = processEffect;
}

AudioEffect::~AudioEffect() {
    delete editor;
}

// Without a host callback the answer is 0, which callers read as no version, no time information
// or a refused edit.
intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return host != nullptr ? host(&effect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state) {
        // Only the given bits change: clearing 1 << 8 in 0x111 leaves 0x011.
        effect.flags |= flag;
    } else {
        effect.flags &= ~flag;
    }
}

int32_t AudioEffect::getMasterVersion() {
    return static_cast<int32_t>(callHost(vst::kHostVersion));
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    callHost(vst::kHostAutomate, index, 0, nullptr, value);
}

void AudioEffect::float2string(float value, char* text, int32_t maxLength) {
    char digits[64];
    // The longest finite float takes 43 characters here: a sign, 39 digits, the point and two
    // decimals. That fits the 64.
    std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(value));
    copyLimited(digits, text, maxLength);
}

void AudioEffect::int2string(float value, char* text, int32_t maxLength) {
    char digits[64] = {};
    // NaN is sorted out first because it would fail both comparisons below and reach the integer
    // cast, which is undefined for it.
    if (std::isnan(value)) {
        // No number to show.
    } else if (static_cast<double>(value) > 99999999.0) {
        std::strcpy(digits, "Huge!");
    } else if (static_cast<double>(value) < -99999999.0) {
        std::strcpy(digits, "-Huge!");
    } else {
        // The limits above keep this cast in range. It cuts toward zero, so -3.7 shows "-3", while
        // 0.9 and -0.9 show nothing.
        const long long whole = static_cast<long long>(value);
        if (whole != 0) {
            std::snprintf(digits, sizeof digits, "%lld", whole);
        }
    }
    copyLimited(digits, text, maxLength);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case vst::kPlugOpen:
        open();
        return 0;
    case vst::kPlugClose:
        close();
        return 0;
    case vst::kPlugSetProgram:
        // Checked at full width, before the cast to 32 bits could turn a huge value into a valid
        // program number.
        if (value >= 0 && value < numPrograms) {
            setProgram(static_cast<int32_t>(value));
        }
        return 0;
    case vst::kPlugGetProgram:
        return getProgram();
    case vst::kPlugSetProgramName:
        if (text != nullptr) {
            setProgramName(text);
        }
        return 0;
    case vst::kPlugGetProgramName:
        if (text != nullptr) {
            getProgramName(text);
        }
        return 0;
    case vst::kPlugGetParamLabel:
        if (text != nullptr) {
            getParameterLabel(index, text);
        }
        return 0;
    case vst::kPlugGetParamDisplay:
        if (text != nullptr) {
            getParameterDisplay(index, text);
        }
        return 0;
    case vst::kPlugGetParamName:
        if (text != nullptr) {
            getParameterName(index, text);
        }
        return 0;
    case vst::kPlugSetSampleRate:
        // The rate arrives in the float argument, whereas the block size comes in value.
        setSampleRate(opt);
        return 0;
    case vst::kPlugSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case vst::kPlugMainsChanged:
        if (value != 0) {
            resume();
        } else {
            suspend();
        }
        return 0;
    case vst::kPlugEditGetRect:
        // An editor counts only when it is both attached with setEditor and announced with
        // hasEditor(true); the other editor opcodes apply the same test.
        if (editor == nullptr || (effect.flags & vst::kFlagHasEditor) == 0 || ptr == nullptr) {
            return 0;
        }
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case vst::kPlugEditOpen:
        if (editor == nullptr || (effect.flags & vst::kFlagHasEditor) == 0) {
            return 0;
        }
        return editor->open(ptr) ? 1 : 0;
    case vst::kPlugEditClose:
        if (editor != nullptr && (effect.flags & vst::kFlagHasEditor) != 0) {
            editor->close();
        }
        return 0;
    case vst::kPlugEditIdle:
        if (editor != nullptr && (effect.flags & vst::kFlagHasEditor) != 0) {
            editor->idle();
        }
        return 0;
    case vst::kPlugCanBeAutomated:
        // Goes by the range alone: with 8 parameters, indices 0 to 7 answer 1.
        return index >= 0 && index < numParams ? 1 : 0;
    default:
        return 0;
    }
}
