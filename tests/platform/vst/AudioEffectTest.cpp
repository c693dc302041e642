/*
 * Drives the plug-in base classes from the host's side. A test sends opcodes through the function
 * pointer in the effect's record, as a host does, and the probe classes log the operations that
 * are reached. Requests going the other way arrive in testHost, which appends to the same list, so
 * a single comparison checks the order across both directions. That list and the time data are
 * globals; the fixture clears the list before each test but leaves the time data alone.
 */
#include "platform/vst/AEffEditor.h"
#include "platform/vst/AudioEffectX.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;
VstTimeInfo hostTime;
// Starts at -1 so that a request that never arrived cannot look like one with no flags.
intptr_t lastTimeRequest = -1;

intptr_t testHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt) {
    switch (opcode) {
    case vst::kHostAutomate:
        calls.push_back("automate " + std::to_string(index) + " " + std::to_string(opt));
        return 1;
    case vst::kHostBeginEdit:
        calls.push_back("begin " + std::to_string(index));
        return 1;
    case vst::kHostEndEdit:
        calls.push_back("end " + std::to_string(index));
        return 1;
    case vst::kHostGetTime:
        lastTimeRequest = value;
        // The host answers with a pointer packed into the integer result, and hostTime is a global
        // so that it stays valid after the call.
        return reinterpret_cast<intptr_t>(&hostTime);
    default:
        return 0;
    }
}

// Reports its own destruction through a flag owned by the test, which can still be read once the
// editor is gone.
struct ProbeEditor : AEffEditor {
    ProbeEditor(AudioEffect* effect, bool* deleted) : AEffEditor(effect), deleted(deleted) {}
    ~ProbeEditor() override { *deleted = true; }
    bool open(void* window) override {
        calls.push_back("editor open");
        // The base call has to stay, because isOpen() is expected to be true after an open.
        return AEffEditor::open(window);
    }
    bool* deleted;
};

struct ProbeEffect : AudioEffectX {
    // Two programs and three parameters; the range checks in the tests build on these counts.
    explicit ProbeEffect(bool* destroyed = nullptr) : AudioEffectX(testHost, 2, 3), destroyed(destroyed) {}
    ~ProbeEffect() override {
        if (destroyed != nullptr) {
            *destroyed = true;
        }
    }
    void processReplacing(float**, float**, int32_t) override {}
    void suspend() override { calls.push_back("suspend"); }
    void resume() override { calls.push_back("resume"); }
    void setProgram(int32_t program) override {
        calls.push_back("program " + std::to_string(program));
        // Passing the number on lets the base remember it, so that kPlugGetProgram can answer 1
        // later.
        AudioEffectX::setProgram(program);
    }
    void getProgramName(char* name) override { std::strcpy(name, "first"); }
    void setParameter(int32_t index, float value) override {
        calls.push_back("set " + std::to_string(index) + " " + std::to_string(value));
    }
    void getParameterName(int32_t index, char* text) override { std::strcpy(text, "Name"); }
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override {
        // Both arguments go into the text, so swapped ones would show: index 100 and category 7
        // give program100/7.
        std::strcpy(text, ("program" + std::to_string(index) + "/" + std::to_string(category)).c_str());
        return true;
    }
    int32_t processEvents(VstEvents* events) override { return events->numEvents; }
    // Answers -1 rather than 0 for unknown texts, which tells a real answer from the dispatcher's
    // 0 for a missing pointer.
    int32_t canDo(char* text) override { return std::strcmp(text, "yes") == 0 ? 1 : -1; }
    bool* destroyed;
};

intptr_t dispatch(AudioEffect& effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0.0f) {
    AEffect* record = effect.getAeffect();
    return record->dispatcher(record, opcode, index, value, ptr, opt);
}

class AudioEffectTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
};

std::string int2string(float value, int32_t limit = 8) {
    char text[32];
    // With the filler in place, a terminator that is missing or written too late shows up as extra
    // z characters.
    std::memset(text, 'z', sizeof text);
    AudioEffect::int2string(value, text, limit);
    return text;
}

} // namespace

TEST_F(AudioEffectTest, Int2StringTexts) {
    struct Case {
        float value;
        const char* text;
    };
    // The fraction is cut off, not rounded, and a whole part of 0 gives no digits at all, so 0.9
    // and 0 are both empty. Seven digits still fit the limit of 8, while 1.0e8 needs nine and
    // becomes the overflow text, with a minus sign for negative values. NaN gives an empty text.
    const Case cases[] = {{0.0f, ""},         {0.9f, ""},          {8.0f, "8"},
                          {-5.0f, "-5"},      {85.7f, "85"},       {9999999.0f, "9999999"},
                          {1.0e8f, "Huge!"},  {-1.0e9f, "-Huge!"}, {NAN, ""},
                          {INFINITY, "Huge!"}};
    for (const Case& c : cases) {
        EXPECT_EQ(int2string(c.value), c.text) << c.value;
    }
    // A limit below the digit count keeps the leading digits.
    EXPECT_EQ(int2string(12345.0f, 3), "123");
}

TEST_F(AudioEffectTest, Float2StringTextWithinItsLimit) {
    char text[16];
    AudioEffect::float2string(0.42f, text, 8);
    EXPECT_STREQ(text, "0.42");
    // The sign counts towards the limit: four characters leave room for the minus and three
    // digits.
    AudioEffect::float2string(-1234.5f, text, 4);
    EXPECT_STREQ(text, "-123");
}

TEST_F(AudioEffectTest, RecordDescribesTheEffect) {
    ProbeEffect effect;
    AEffect* record = effect.getAeffect();
    EXPECT_EQ(record->magic, vst::kEffectMagic);
    EXPECT_EQ(record->object, &effect);
    EXPECT_EQ(record->numPrograms, 2);
    EXPECT_EQ(record->numParams, 3);
    effect.isSynth(true);
    effect.canProcessReplacing(true);
    // Compares the whole flag word, so it also shows that a new effect has no other flags set and
    // that clearing one bit leaves the other.
    EXPECT_EQ(record->flags, vst::kFlagIsSynth | vst::kFlagCanReplacing);
    effect.isSynth(false);
    EXPECT_EQ(record->flags, vst::kFlagCanReplacing);
    // These are the defaults before a host has sent a rate or block size.
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getBlockSize(), 1024);
}

TEST_F(AudioEffectTest, ProgramChangesPassOnlyBelowTheCountNamesAlways) {
    ProbeEffect effect;
    dispatch(effect, vst::kPlugSetProgram, 0, 1);
    // With two programs the valid numbers are 0 and 1, so 2 is the first one too high. Neither it
    // nor -1 may reach setProgram.
    dispatch(effect, vst::kPlugSetProgram, 0, 2);
    dispatch(effect, vst::kPlugSetProgram, 0, -1);
    EXPECT_EQ(calls, std::vector<std::string>{"program 1"});
    EXPECT_EQ(dispatch(effect, vst::kPlugGetProgram), 1);
    char text[64] = {};
    dispatch(effect, vst::kPlugGetProgramName, 0, 0, text);
    EXPECT_STREQ(text, "first");
    // Index 100 is far beyond the two programs, yet it is passed on: names are not checked against
    // the count. The category travels in the value argument.
    EXPECT_EQ(dispatch(effect, vst::kPlugGetProgramNameIndexed, 100, 7, text), 1);
    EXPECT_STREQ(text, "program100/7");
}

TEST_F(AudioEffectTest, MainsRateAndBlockSize) {
    ProbeEffect effect;
    dispatch(effect, vst::kPlugMainsChanged, 0, 1);
    dispatch(effect, vst::kPlugMainsChanged, 0, 0);
    // The rate travels in the float argument and the block size in the integer value. Neither may
    // cause a suspend or resume, as the list below shows.
    dispatch(effect, vst::kPlugSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effect, vst::kPlugSetBlockSize, 0, 256);
    EXPECT_EQ(calls, (std::vector<std::string>{"resume", "suspend"}));
    EXPECT_EQ(effect.getSampleRate(), 48000.0f);
    EXPECT_EQ(effect.getBlockSize(), 256);
}

TEST_F(AudioEffectTest, OddHostCallsAnswerZeroAndTouchNothing) {
    ProbeEffect effect;
    EXPECT_EQ(dispatch(effect, 9999), 0);
    EXPECT_EQ(dispatch(effect, -3), 0);
    // These opcodes all work through the pointer argument. Several of the probe's overrides use it
    // unchecked, so the zero has to come from the dispatcher before they are called.
    for (int32_t opcode : {vst::kPlugGetParamName, vst::kPlugGetParamLabel, vst::kPlugGetParamDisplay,
                           vst::kPlugGetProgramName, vst::kPlugSetProgramName, vst::kPlugGetEffectName,
                           vst::kPlugGetVendorString, vst::kPlugGetProductString, vst::kPlugCanDo,
                           vst::kPlugProcessEvents, vst::kPlugGetProgramNameIndexed, vst::kPlugEditGetRect}) {
        EXPECT_EQ(dispatch(effect, opcode, 0, 0, nullptr), 0) << opcode;
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(AudioEffectTest, ExtensionOpcodesReachTheirOperations) {
    ProbeEffect effect;
    char yes[] = "yes";
    // Differs in case alone; the text must reach canDo unchanged, and its negative answer must
    // come back as it is.
    char no[] = "Yes";
    EXPECT_EQ(dispatch(effect, vst::kPlugCanDo, 0, 0, yes), 1);
    EXPECT_EQ(dispatch(effect, vst::kPlugCanDo, 0, 0, no), -1);
    VstEvents events{};
    events.numEvents = 2;
    EXPECT_EQ(dispatch(effect, vst::kPlugProcessEvents, 0, 0, &events), 2);
    EXPECT_EQ(dispatch(effect, vst::kPlugGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effect, vst::kPlugGetPlugCategory), 0);
    effect.isSynth(true);
    EXPECT_EQ(dispatch(effect, vst::kPlugGetPlugCategory), vst::kPlugCategorySynth);
}

TEST_F(AudioEffectTest, AutomationSetsFirstThenReportsAndEditGesturesReachTheHost) {
    ProbeEffect effect;
    effect.beginEdit(4);
    effect.setParameterAutomated(4, 0.5f);
    effect.endEdit(4);
    // The effect takes the new value before the host hears of it, and the begin and end calls
    // enclose both. std::to_string prints six decimals, hence 0.500000.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin 4", "set 4 0.500000", "automate 4 0.500000", "end 4"}));
}

TEST_F(AudioEffectTest, TimeInfoPassesTheRequestFlags) {
    ProbeEffect effect;
    hostTime.tempo = 133.0;
    VstTimeInfo* info = effect.getTimeInfo(vst::kTimeTempoValid);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->tempo, 133.0);
    EXPECT_EQ(lastTimeRequest, vst::kTimeTempoValid);
}

TEST_F(AudioEffectTest, EditorOpcodesNeedTheEditorFlagAndTheBaseDeletesTheEditor) {
    bool editorDeleted = false;
    bool effectDeleted = false;
    // Allocated with new because kPlugClose deletes it; an effect on the stack would be destroyed
    // twice.
    ProbeEffect* effect = new ProbeEffect(&effectDeleted);
    effect->setEditor(new ProbeEditor(effect, &editorDeleted));
    int window = 0;
    // An editor is attached, but the flag is not set yet, so the open must not reach it.
    EXPECT_EQ(dispatch(*effect, vst::kPlugEditOpen, 0, 0, &window), 0);
    EXPECT_TRUE(calls.empty());
    effect->hasEditor(true);
    dispatch(*effect, vst::kPlugEditOpen, 0, 0, &window);
    EXPECT_EQ(calls, std::vector<std::string>{"editor open"});
    EXPECT_TRUE(effect->getEditor()->isOpen());
    dispatch(*effect, vst::kPlugEditClose);
    EXPECT_FALSE(effect->getEditor()->isOpen());
    dispatch(*effect, vst::kPlugClose); // the host's close ends the instance
    EXPECT_TRUE(effectDeleted);
    // ProbeEffect's destructor does not touch the editor, so the deletion must come from a base
    // class.
    EXPECT_TRUE(editorDeleted);
}
