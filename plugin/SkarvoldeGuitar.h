#pragma once

#include "common/StateClass.h"
#include "common/UseGate.h"
#include "editor/EditorTags.h"
#include "platform/vst/AudioEffectX.h"
#include "plugin/NoteQueue.h"
#include "plugin/SkarvoldeGuitarProgram.h"
#include "plugin/cwaveguide.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class Gui;
class MIDITrack;
class SkarvoldeMaster;

constexpr int32_t kUniqueId = 0x722A7133; // 'r*q3'
// Note events the queue holds: a thousand and more in one block, and those of the blocks ahead.
constexpr int32_t kQueueCapacity = 4096;
// The sample rates the instrument accepts, in Hz: the range hosts offer, in which its pitch and
// levels are checked. setSampleRate refuses any other rather than play it unchecked.
constexpr float kLowestSampleRate = 8000.0f;
constexpr float kHighestSampleRate = 384000.0f;

// The controller curve of controllers 1, 2 and 5: 0 for value 0 up to 0.999995 for 127.
float kCcCurve(int value);

// The four pattern-category filters in their order, with the tags of their editor buttons.
struct CategoryFilter {
    int32_t tag;
    int32_t StateClass::*field;
};
inline constexpr CategoryFilter kCategoryFilters[] = {{kTagRock, &StateClass::rockFilter},
                                                      {kTagMetal, &StateClass::metalFilter},
                                                      {kTagPop, &StateClass::popFilter},
                                                      {kTagMelody, &StateClass::melodyFilter}};

// Longest pattern name the riff player holds, with its terminating zero: the pattern list's own
// names are shorter.
constexpr int32_t kPatternNameSize = 256;
// Largest pattern file the riff player reads and parses on the audio thread: riff patterns are a
// few kilobytes, and parsing this much takes some milliseconds, under one block's time.
constexpr int64_t kMaxPatternFileBytes = 256 * 1024;

// The instrument object that the host creates: owns the engine, the note queue, the program
// records, the keyswitch state and the room delay line.
class SkarvoldeGuitar : public AudioEffectX {
public:
    explicit SkarvoldeGuitar(audioMasterCallback host);
    ~SkarvoldeGuitar() override;

    void suspend() override;
    void resume() override;
    // Builds a new engine at the new rate, also when it is unchanged, and puts it in place of the
    // old one. A rate outside the accepted range is refused: the instrument keeps its engine and
    // rate, and is silent until a rate is accepted.
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    int32_t startProcess() override;
    int32_t stopProcess() override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t canDo(char* text) override;
    // MIDI intake on the audio thread: notes wait in the queue, controllers and pitch bend act at once.
    int32_t processEvents(VstEvents* events) override;
    // The same block processing as processReplacing; the host interface never calls it.
    virtual void process(float** inputs, float** outputs, int32_t sampleFrames);

    // Creates the editor object and the engine where they are missing.
    void initProcess();
    // Hands the queued events due at this sample of the block to the engine, in their order.
    void processMIDI(int32_t sampleIndex);
    // Brings the open editor up to date, throttled unless forced.
    void updateGUI(bool force);
    // The riff-pattern player's step at the start of every block: loads the pattern chosen in the
    // editor, releases the voices when a pattern starts, changes or stops, and sends the events
    // that have come due through processEvents.
    void processInternalMIDI(int32_t blockSize);

    cwaveguide roomDelay;
    int32_t patternPosition = 0;
    uint32_t lastActivityTick;
    uint32_t lastGuiUpdateTick;
    SkarvoldeMaster* master = nullptr;
    bool masterMissing = true;
    Gui* gui = nullptr;
    bool guiMissing = true;
    SkarvoldeGuitarProgram* programs;
    NoteQueue noteQueue{kQueueCapacity};
    StateClass state;
    bool suspended = false;
    ParameterValue values[kParameterCount];

private:
    void processBlock(float** outputs, int32_t sampleFrames);
    void renderBlock(float* left, float* right, int32_t sampleFrames);
    // The sample at which the first queued event comes due, or sampleFrames when none is.
    int32_t nextEventIndex(int32_t sampleFrames) const;
    // After a rendered block the queued events still waiting come n samples nearer.
    void lowerQueueOffsets(int32_t sampleFrames);
    // The most samples a queued event waits for its turn.
    int32_t longestQueueWait() const;
    // Takes a note event into the queue at its offset; a full queue makes room by handing over
    // the event due first at once.
    void queueEvent(uint8_t status, uint8_t data1, uint8_t data2, int32_t deltaFrames);
    // One note event to the engine.
    void handOver(const PendingEvent& event);
    // The body of setProgram, also run by the constructor before any engine exists.
    void applyProgram(int32_t program);
    // Tells the audio thread that values changed: the engine takes them at the next block.
    void valuesChanged();
    // On the audio thread at the start of a block: the live engine takes the values changed since
    // its last push, so that only this thread writes into the engine it renders with.
    void takeNewValues();
    // Copies the current values into an engine and its voices.
    void pushEngineValues(SkarvoldeMaster& engine);
    // A parameter's value as the engine, the output chain and the note logic get it: held within
    // 0..1, and 0 for a value that is not a number.
    float soundValue(int32_t index);
    // A switch parameter's whole number as the sound gets it, 0 or 1.
    int32_t soundSwitch(int32_t index);
    // The entry of values that holds a parameter.
    ParameterValue& valueOf(int index) { return values[kParameters[index].slot]; }
    // Puts a new engine in place of the live one, with the instrument's values and playing state,
    // between two blocks; answers the engine it replaced.
    SkarvoldeMaster* installEngine(SkarvoldeMaster* fresh);
    void tearDownEngine();

    // A filter's value as the editor's button takes it; the editor writes the field.
    float filterValue(const CategoryFilter& filter);
    // Reads and parses the named pattern into a new song of the engine, whatever becomes of it
    // the name counts as loaded and the drag box gets the path.
    void loadPattern(const char* name);
    // Sends the track's events that have come due, and every other event on the way to them.
    void playPattern(MIDITrack& track, int32_t blockSize);
    // One MIDI message on channel 1 through the instrument's own intake.
    void sendPatternEvent(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset);
    // 100 divided by the host's tempo; 1 when the host gives no usable tempo.
    double hostTempoFactor(int32_t request);

    // The name of the pattern loaded last; the editor's loadedPatternName points here.
    char loadedPattern[kPatternNameSize] = {};

    // Keeps blocks away from the moment an engine is replaced on another thread.
    UseGate engineGate;
    // One rebuild at a time, whichever threads a host calls setSampleRate from.
    std::mutex rebuildLock;
    // Set while the host runs at a rate that setSampleRate refused.
    std::atomic<bool> rateRefused{false};
    // Counts the changes of values; the audio thread pushes when it differs from the count its
    // engine holds.
    std::atomic<uint32_t> valuesVersion{0};
    uint32_t engineValuesVersion = 0;
};
