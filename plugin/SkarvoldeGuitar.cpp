#include "plugin/SkarvoldeGuitar.h"

#include "common/Relaxed.h"
#include "editor/Gui.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"

#include <cstring>

namespace {

const char kEffectName[] = "Skarvolde R Z112";
const char kVendorName[] = "Vantmoor Software";
const char kProductName[] = "ZOZu Zadudare Dizovi Rozor";
constexpr int32_t kVendorVersion = 112;

// Copies the text, zero-fills the rest of the host's buffer and ends it at the limit.
bool copyIdentity(char* destination, const char* text, int limit) {
    std::strncpy(destination, text, static_cast<std::size_t>(limit));
    destination[limit] = 0;
    return true;
}

} // namespace

AudioEffect* createEffectInstance(audioMasterCallback host) {
    return new SkarvoldeGuitar(host);
}

SkarvoldeGuitar::SkarvoldeGuitar(audioMasterCallback host)
    : AudioEffectX(host, 0, kParameterCount), lastActivityTick(os::tickCount()),
      lastGuiUpdateTick(lastActivityTick) {
    programs = new SkarvoldeGuitarProgram[kProgramCount];
    // Before any engine exists this only makes program 0 current and copies its values.
    applyProgram(0);
    if (host != nullptr) {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing(true);
        isSynth(true);
        setUniqueID(kUniqueId);
#ifdef _WIN32
        // The editor is a Win32 window; the Linux plug-in shows none.
        hasEditor(true);
#endif
    }
    initProcess();
    suspended = true;
}

SkarvoldeGuitar::~SkarvoldeGuitar() {
    tearDownEngine();
    delete[] eventQueue;
    delete[] programs;
}

void SkarvoldeGuitar::initProcess() {
    if (gui == nullptr && guiMissing) {
        gui = new Gui(this);
        guiMissing = false;
        gui->setStateObject(&state);
    }
    if (master == nullptr && masterMissing && getSampleRate() > 0.0f) {
        buildEngine(getSampleRate());
        eventQueue = new PendingEvent[queueCapacity];
        pendingCount = 0;
    }
    canProcessReplacing(true);
}

void SkarvoldeGuitar::buildEngine(float rate) {
    master = new SkarvoldeMaster(rate, &state);
    masterMissing = false;
}

void SkarvoldeGuitar::tearDownEngine() {
    if (master != nullptr) {
        delete master;
        master = nullptr;
        masterMissing = true;
    }
}

void SkarvoldeGuitar::suspend() {
    relaxedStore(suspended, true);
}

void SkarvoldeGuitar::resume() {
    relaxedStore(suspended, false);
}

void SkarvoldeGuitar::setSampleRate(float rate) {
    engineGate.close();
    tearDownEngine();
    buildEngine(rate);
    AudioEffectX::setSampleRate(rate);
    engineGate.open();
}

void SkarvoldeGuitar::setBlockSize(int32_t size) {
    AudioEffectX::setBlockSize(size);
}

int32_t SkarvoldeGuitar::startProcess() {
    return 0;
}

int32_t SkarvoldeGuitar::stopProcess() {
    return 0;
}

bool SkarvoldeGuitar::getEffectName(char* name) {
    return copyIdentity(name, kEffectName, vst::kMaxEffectNameLength);
}

bool SkarvoldeGuitar::getVendorString(char* text) {
    return copyIdentity(text, kVendorName, vst::kMaxVendorStringLength);
}

bool SkarvoldeGuitar::getProductString(char* text) {
    return copyIdentity(text, kProductName, vst::kMaxProductStringLength);
}

int32_t SkarvoldeGuitar::getVendorVersion() {
    return kVendorVersion;
}

int32_t SkarvoldeGuitar::canDo(char* text) {
    static const char* const kAnswersYes[] = {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames"};
    for (const char* capability : kAnswersYes) {
        if (std::strcmp(text, capability) == 0) {
            return 1;
        }
    }
    return -1;
}
