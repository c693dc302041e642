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
    delete[] programs;
}

void SkarvoldeGuitar::initProcess() {
    if (gui == nullptr && guiMissing) {
        gui = new Gui(this);
        guiMissing = false;
        gui->setStateObject(&state);
    }
    if (master == nullptr && masterMissing && getSampleRate() > 0.0f) {
        installEngine(new SkarvoldeMaster(getSampleRate(), &state));
    }
    canProcessReplacing(true);
}

SkarvoldeMaster* SkarvoldeGuitar::installEngine(SkarvoldeMaster* fresh) {
    engineGate.close();
    // Values set until here are pushed now, later ones by the audio thread.
    const uint32_t version = valuesVersion.load(std::memory_order_acquire);
    pushEngineValues(*fresh);
    engineValuesVersion = version;
    // Its hand stands at the fret that the keyswitches chose and the editor shows; read here, as
    // no block changes it while the gate is closed.
    fresh->placeHandAtFret();
    SkarvoldeMaster* replaced = master;
    master = fresh;
    masterMissing = false;
    engineGate.open();
    return replaced;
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
    std::lock_guard<std::mutex> rebuilding(rebuildLock);
    // The comparison is false for a rate that is not a number.
    if (!(rate >= kLowestSampleRate && rate <= kHighestSampleRate)) {
        // The engine keeps its rate and goes on with the notes, unheard: played at the host's
        // rate it would sound at another pitch.
        rateRefused.store(true, std::memory_order_relaxed);
        return;
    }
    // The new engine reads its samples while the blocks go on with the old one, which is torn down
    // once no block uses it.
    delete installEngine(new SkarvoldeMaster(rate, &state));
    AudioEffectX::setSampleRate(rate);
    rateRefused.store(false, std::memory_order_relaxed);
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
