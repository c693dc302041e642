/*
 * Loads a plug-in library, finds its entry function and asks it for instances, handing over
 * answerPlugin as the way back into the host. Calls then run in two directions: the host reaches
 * an instance through dispatch, and the instance reaches the host through answerPlugin, which
 * reads the shared settings and appends gestures to the shared call record. Settings therefore
 * have to be filled in before an instance is created. An instance has to be closed before its
 * PluginModule is destroyed, since its code lives in the loaded library.
 */
#include "tools/vsthost/VstHost.h"

#include "platform/os/SharedLibrary.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {

// The plug-in receives the address of this object and reads it after the callback has returned, so
// it can't be a local of answerPlugin. Each time request overwrites it, in place for every
// instance.
VstTimeInfo timeInfo;

// A plug-in may call this from inside its entry function, before the host has an AEffect for it,
// so effect is stored in the record but never dereferenced. Opcodes without a case get 0.
intptr_t answerPlugin(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    HostSettings& host = settings();
    switch (opcode) {
    case vst::kHostVersion:
        return host.version;
    case vst::kHostAutomate:
    case vst::kHostBeginEdit:
    case vst::kHostEndEdit:
        recordedCalls().push_back(HostCall{effect, opcode, index, opt});
        return 1;
    case vst::kHostGetTime:
        if (!host.timeInfo) {
            return 0;
        }
        // Clears what the previous answer left, so the fields not set below read as zero.
        std::memset(&timeInfo, 0, sizeof timeInfo);
        timeInfo.sampleRate = host.sampleRate;
        timeInfo.tempo = host.tempo;
        timeInfo.timeSigNumerator = 4;
        timeInfo.timeSigDenominator = 4;
        timeInfo.flags = vst::kTimeTransportPlaying | vst::kTimeTempoValid;
        return reinterpret_cast<intptr_t>(&timeInfo);
    case vst::kHostGetSampleRate:
        // The answer is an integer, so a fractional rate loses its fraction here: 44100.5 is
        // reported as 44100. The time info above carries the rate unrounded.
        return static_cast<intptr_t>(host.sampleRate);
    case vst::kHostGetBlockSize:
        return host.blockSize;
    case vst::kHostGetVendorString:
        if (ptr != nullptr) {
            std::strcpy(static_cast<char*>(ptr), "Skarvolde test host");
        }
        return 1;
    case vst::kHostGetProductString:
        if (ptr != nullptr) {
            std::strcpy(static_cast<char*>(ptr), "vsthost");
        }
        return 1;
    case vst::kHostGetVendorVersion:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Built on first use, so it is ready however early a caller or a plug-in asks; callers change the
// one shared object through the reference.
HostSettings& settings() {
    static HostSettings current;
    return current;
}

std::vector<HostCall>& recordedCalls() {
    static std::vector<HostCall> calls;
    return calls;
}

audioMasterCallback callback() {
    return answerPlugin;
}

// Failure is kept as state, not thrown. Without a library both loaded() and hasEntry() are false;
// with a library that lacks an entry, loaded() stays true and only hasEntry() is false. Either way
// error() has the reason.
PluginModule::PluginModule(const std::string& path) {
    library = os::loadLibrary(path.c_str());
    if (library == nullptr) {
        loadError = os::lastLibraryError();
        return;
    }
    entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(os::findSymbol(library, "VSTPluginMain"));
    if (entry == nullptr) {
#ifdef _WIN32
        entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(os::findSymbol(library, "MAIN"));
#else
        entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(os::findSymbol(library, "main"));
#endif
    }
    if (entry == nullptr) {
        loadError = "no VST entry point";
    }
}

PluginModule::~PluginModule() {
    os::unloadLibrary(library);
}

AEffect* PluginModule::createInstance() const {
    if (entry == nullptr) {
        return nullptr;
    }
    AEffect* effect = entry(answerPlugin);
    // The magic number is checked before anything else in the structure is used, so a library
    // whose entry returns something other than an effect counts as making no instance.
    if (effect != nullptr && effect->magic != vst::kEffectMagic) {
        return nullptr;
    }
    return effect;
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// The buffer starts zeroed, so a plug-in that ignores the opcode yields an empty string. An answer
// has to fit in 256 bytes with its terminator.
std::string textOf(AEffect* effect, int32_t opcode, int32_t index) {
    char text[256] = {};
    dispatch(effect, opcode, index, 0, text);
    return text;
}

// The plug-in frees the instance on this opcode, so the pointer must not be used afterwards.
void closeInstance(AEffect* effect) {
    dispatch(effect, vst::kPlugClose);
}

std::vector<std::string> describe(AEffect* effect) {
    std::vector<std::string> lines;
    char line[512];
    // Copies the shared buffer up to its terminator, so the next snprintf can reuse it. Lines
    // longer than 511 characters are cut, not overrun.
    auto add = [&lines, &line] { lines.emplace_back(line); };
    std::snprintf(line, sizeof line, "effect name: %s", textOf(effect, vst::kPlugGetEffectName).c_str());
    add();
    std::snprintf(line, sizeof line, "vendor: %s", textOf(effect, vst::kPlugGetVendorString).c_str());
    add();
    std::snprintf(line, sizeof line, "product: %s", textOf(effect, vst::kPlugGetProductString).c_str());
    add();
    std::snprintf(line, sizeof line, "vendor version: %ld",
                  static_cast<long>(dispatch(effect, vst::kPlugGetVendorVersion)));
    add();
    std::snprintf(line, sizeof line, "vst version: %ld",
                  static_cast<long>(dispatch(effect, vst::kPlugGetVstVersion)));
    add();
    std::snprintf(line, sizeof line, "unique id: 0x%08X", static_cast<unsigned>(effect->uniqueID));
    add();
    std::snprintf(line, sizeof line, "category: %ld",
                  static_cast<long>(dispatch(effect, vst::kPlugGetPlugCategory)));
    add();
    std::snprintf(line, sizeof line, "inputs: %d, outputs: %d, parameters: %d, programs: %d",
                  effect->numInputs, effect->numOutputs, effect->numParams, effect->numPrograms);
    add();
    std::snprintf(line, sizeof line, "flags: 0x%X%s%s%s", static_cast<unsigned>(effect->flags),
                  (effect->flags & vst::kFlagIsSynth) ? " synth" : "",
                  (effect->flags & vst::kFlagCanReplacing) ? " replacing" : "",
                  (effect->flags & vst::kFlagHasEditor) ? " editor" : "");
    add();
    for (int32_t i = 0; i < effect->numParams; ++i) {
        std::snprintf(line, sizeof line, "parameter %d: name \"%s\" label \"%s\" display \"%s\" value %g", i,
                      textOf(effect, vst::kPlugGetParamName, i).c_str(),
                      textOf(effect, vst::kPlugGetParamLabel, i).c_str(),
                      textOf(effect, vst::kPlugGetParamDisplay, i).c_str(),
                      static_cast<double>(effect->getParameter(effect, i)));
        add();
    }
    static const char* const kCapabilities[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames",
                                                "receiveVstTimeInfo", "sendVstEvents"};
    for (const char* capability : kCapabilities) {
        // The dispatcher takes a plain void pointer for text in both directions, hence the cast;
        // here the string is input to the plug-in.
        std::snprintf(
            line, sizeof line, "canDo %s: %ld", capability,
            static_cast<long>(dispatch(effect, vst::kPlugCanDo, 0, 0, const_cast<char*>(capability))));
        add();
    }
    return lines;
}

} // namespace host
