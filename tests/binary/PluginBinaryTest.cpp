/*
 * Drives the built plug-in binary through its AEffect interface, the way a host does. The module
 * is loaded once for the whole suite, while the host settings are put back to their defaults
 * before every test. A test creates its own instance, talks to it by dispatch opcodes and the
 * effect's function pointers, and closes it at the end. Two helpers carry the finer checks: one
 * measures how many bytes a text request writes, the other renders a block and judges whether it
 * is silent.
 */
#include "tests/support/BuiltPlugin.h"
#include "tools/vsthost/VstHost.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// GoogleTest makes a new fixture object for every test, so the module sits in a static member to
// outlive them.
class PluginBinary : public ::testing::Test {
protected:
    // Runs once, before the first test. A failed load is not reported here but by the assertions
    // in SetUp.
    static void SetUpTestSuite() { module = new host::PluginModule(builtPluginPath()); }
    static void TearDownTestSuite() {
        delete module;
        module = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use the module
        // without checking it again.
        ASSERT_TRUE(module->loaded()) << module->error();
        ASSERT_TRUE(module->hasEntry()) << module->error();
        // The settings outlive a test, so a version changed by one test would otherwise reach the
        // next.
        host::settings() = host::HostSettings{};
    }
    static host::PluginModule* module;
};

host::PluginModule* PluginBinary::module = nullptr;

// Asks for a text into a buffer full of markers; answers the bytes that the plug-in wrote.
int writtenBytes(AEffect* effect, int32_t opcode, std::string& text) {
    char buffer[200];
    // Every byte gets a known value first, so that a byte the plug-in wrote can be told from one
    // it left alone.
    std::memset(buffer, 0x5A, sizeof buffer);
    host::dispatch(effect, opcode, 0, 0, buffer);
    text = buffer;
    int written = 0;
    for (int i = 0; i < static_cast<int>(sizeof buffer); ++i) {
        // The marker is also the letter Z, which occurs in the texts themselves. Keeping the last
        // differing position instead of stopping at the first marker makes such a letter harmless,
        // because the zeros after the text still differ.
        if (buffer[i] != 0x5A) {
            written = i + 1;
        }
    }
    // Checks the padding between the text and the last written byte. For the effect name these are
    // bytes 16 to 32, after its 16 characters.
    for (int i = static_cast<int>(text.size()); i < written; ++i) {
        EXPECT_EQ(buffer[i], 0) << "byte " << i << " of opcode " << opcode;
    }
    return written;
}

// Renders a block into buffers that start non-zero: exact zeros, or with a floor, nothing above it
// (a rendered block without voices carries the equaliser's anti-denormal residue, far below hearing).
bool silent(AEffect* effect, int frames, float floor = 0.0f) {
    std::vector<float> left(frames, 0.5f);
    std::vector<float> right(frames, 0.5f);
    float* outputs[2] = {left.data(), right.data()};
    // The instrument declares no inputs, so a null input pointer is enough.
    effect->processReplacing(effect, nullptr, outputs, frames);
    for (int i = 0; i < frames; ++i) {
        if (std::fabs(left[i]) > floor || std::fabs(right[i]) > floor) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(PluginBinary, EntryGivesTheInstrumentsIdentity) {
    AEffect* effect = module->createInstance();
    ASSERT_NE(effect, nullptr);
    host::dispatch(effect, vst::kPlugOpen);
    std::string text;
    // The count comes from the field's limit and not from the text: copyIdentity fills 32 bytes
    // and then puts a zero at index 32, which makes 33. The vendor and product fields give 64 + 1
    // = 65 in the same way.
    EXPECT_EQ(writtenBytes(effect, vst::kPlugGetEffectName, text), 33);
    EXPECT_EQ(text, "Skarvolde R Z112");
    EXPECT_EQ(writtenBytes(effect, vst::kPlugGetVendorString, text), 65);
    EXPECT_EQ(text, "Vantmoor Software");
    EXPECT_EQ(writtenBytes(effect, vst::kPlugGetProductString, text), 65);
    EXPECT_EQ(text, "ZOZu Zadudare Dizovi Rozor");
    EXPECT_EQ(host::dispatch(effect, vst::kPlugGetVendorVersion), 112);
    EXPECT_EQ(host::dispatch(effect, vst::kPlugGetVstVersion), 2400);
    EXPECT_EQ(host::dispatch(effect, vst::kPlugGetPlugCategory), vst::kPlugCategorySynth);
    EXPECT_EQ(effect->uniqueID, 0x722A7133);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->numParams, 16);
    // The instrument holds 128 program records, but its constructor passes 0 as the program count
    // to AudioEffectX, so a host is told of none.
    EXPECT_EQ(effect->numPrograms, 0);
    // Only the single bit is tested, because the other flags vary: the editor's flag is set on
    // Windows alone.
    EXPECT_NE(effect->flags & vst::kFlagIsSynth, 0);
    EXPECT_NE(effect->flags & vst::kFlagCanReplacing, 0);
    host::closeInstance(effect);
}

TEST_F(PluginBinary, CanDoAnswers) {
    AEffect* effect = module->createInstance();
    ASSERT_NE(effect, nullptr);
    struct Case {
        const char* text;
        intptr_t answer;
    };
    // The first three texts are the plug-in's whole list. The others must get -1, among them one
    // that differs from a listed text just in the case of its first letter, which strcmp tells
    // apart.
    for (const Case& c :
         {Case{"receiveVstEvents", 1}, Case{"receiveVstMidiEvent", 1}, Case{"midiProgramNames", 1},
          Case{"receiveVstTimeInfo", -1}, Case{"ReceiveVstEvents", -1}, Case{"sendVstEvents", -1}}) {
        EXPECT_EQ(host::dispatch(effect, vst::kPlugCanDo, 0, 0, const_cast<char*>(c.text)), c.answer)
            << c.text;
    }
    host::closeInstance(effect);
}

TEST_F(PluginBinary, HostAnsweringVersionZeroGetsNoInstance) {
    // SetUp restores the version before the next test, and with no instance made there is nothing
    // to close.
    host::settings().version = 0;
    EXPECT_EQ(module->createInstance(), nullptr);
}

TEST_F(PluginBinary, NewInstanceIsSilentSuspendedAndResumed) {
    AEffect* effect = module->createInstance();
    ASSERT_NE(effect, nullptr);
    host::dispatch(effect, vst::kPlugOpen);
    // The constructor leaves the instrument suspended, so the block must be exact zeros written
    // over the 0.5 that the buffers start with.
    EXPECT_TRUE(silent(effect, 512));
    // Rate and block size are set while processing is still off, then it is switched on. The rate
    // lies within the accepted 22050 to 384000 Hz, so this also swaps in a newly built engine.
    host::dispatch(effect, vst::kPlugSetSampleRate, 0, 0, nullptr, 48000.0f);
    host::dispatch(effect, vst::kPlugSetBlockSize, 0, 256);
    host::dispatch(effect, vst::kPlugMainsChanged, 0, 1);
    // Only the equaliser's guard against denormal numbers, which the unequal band gains of the
    // defaults let through, far below anything audible.
    EXPECT_TRUE(silent(effect, 256, 1e-12f));
    host::dispatch(effect, vst::kPlugMainsChanged, 0, 0);
    host::closeInstance(effect);
}

TEST_F(PluginBinary, OddHostCallsAreAnsweredWithoutHarm) {
    AEffect* effect = module->createInstance();
    ASSERT_NE(effect, nullptr);
    // Names and category before open, as scanners ask them.
    EXPECT_EQ(host::textOf(effect, vst::kPlugGetEffectName), "Skarvolde R Z112");
    EXPECT_EQ(host::dispatch(effect, vst::kPlugGetPlugCategory), vst::kPlugCategorySynth);
    // Numbers above and below the known opcodes must both be answered with 0.
    EXPECT_EQ(host::dispatch(effect, 12345), 0);
    EXPECT_EQ(host::dispatch(effect, -1), 0);
    // These opcodes work on the pointer passed with them, so a null one must be turned down with 0
    // and not be followed.
    for (int32_t opcode : {vst::kPlugGetEffectName, vst::kPlugGetVendorString, vst::kPlugGetProductString,
                           vst::kPlugGetParamName, vst::kPlugGetProgramName, vst::kPlugCanDo,
                           vst::kPlugProcessEvents, vst::kPlugEditGetRect}) {
        EXPECT_EQ(host::dispatch(effect, opcode, 0, 0, nullptr), 0) << opcode;
    }
    host::dispatch(effect, vst::kPlugOpen);
    // Closes an editor that was not opened. The vendor text asked for next shows that the instance
    // still answers.
    host::dispatch(effect, vst::kPlugEditClose);
    EXPECT_EQ(host::textOf(effect, vst::kPlugGetVendorString), "Vantmoor Software");
    host::closeInstance(effect);
}

TEST_F(PluginBinary, EditorIsOfferedOnWindowsOnly) {
    AEffect* effect = module->createInstance();
    ASSERT_NE(effect, nullptr);
    host::dispatch(effect, vst::kPlugOpen);
    // Starts as null, so that the branch without an editor can tell that the plug-in left it
    // alone.
    ERect* rect = nullptr;
#ifdef _WIN32
    EXPECT_EQ(effect->flags & vst::kFlagHasEditor, vst::kFlagHasEditor);
    ASSERT_EQ(host::dispatch(effect, vst::kPlugEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 775);
    EXPECT_EQ(rect->bottom - rect->top, 362);
    // Without a parent window the editor builds its views but shows none.
    EXPECT_EQ(host::dispatch(effect, vst::kPlugEditOpen, 0, 0, nullptr), 1);
    host::dispatch(effect, vst::kPlugEditIdle);
    host::dispatch(effect, vst::kPlugEditClose);
#else
    EXPECT_EQ(effect->flags & vst::kFlagHasEditor, 0);
    EXPECT_EQ(host::dispatch(effect, vst::kPlugEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    // The address of a local variable serves as a parent that is not null, so the refusal can't be
    // put down to a missing parent.
    int parent = 0;
    EXPECT_EQ(host::dispatch(effect, vst::kPlugEditOpen, 0, 0, &parent), 0);
#endif
    host::closeInstance(effect);
}

// Covers both closing orders, so that state shared by the instances and torn down with the first
// one closed would show in the one that remains.
TEST_F(PluginBinary, TwoInstancesCloseInEitherOrder) {
    for (bool firstGoesFirst : {true, false}) {
        AEffect* first = module->createInstance();
        AEffect* second = module->createInstance();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        host::closeInstance(firstGoesFirst ? first : second);
        // The remaining instance must still render. It was not resumed, so exact zeros are
        // expected.
        EXPECT_TRUE(silent(firstGoesFirst ? second : first, 64));
        host::closeInstance(firstGoesFirst ? second : first);
    }
}

TEST_F(PluginBinary, HostSeesTheSixteenParametersNamedLabelledDisplayedAndAutomated) {
    AEffect* effect = module->createInstance();
    ASSERT_NE(effect, nullptr);
    host::dispatch(effect, vst::kPlugOpen);
    struct Case {
        const char* name;
        const char* label;
        const char* shown; // at the default
        float set;
        float read; // what getParameter answers after the set
        const char* shownAfter;
    };
    // The rows follow the host's parameter index. Release is shown as it is and the other float
    // parameters times 100, so 0.33 gives 33, while a zero is shown as an empty text. The three
    // switches drop the fraction of what is set: 0.7 reads back as 0 and 1.9 as 1.
    const Case cases[16] = {
        {"Release", "s", "0.42", 0.75f, 0.75f, "0.75"},
        {"Low", "%", "100", 0.5f, 0.5f, "50"},
        {"Mid", "%", "85", 0.25f, 0.25f, "25"},
        {"High", "%", "100", 0.0f, 0.0f, ""},
        {"Attack", "e", "8", 1.0f, 1.0f, "100"},
        {"Lo FQ", "e", "22", 0.33f, 0.33f, "33"},
        {"Hi FQ", "e", "20", 0.9f, 0.9f, "90"},
        {"Gain", "%", "", 0.5f, 0.5f, "50"},
        {"Strum", "%", "15", 0.6f, 0.6f, "60"},
        {"Portam.", "%", "35", 0.12f, 0.12f, "12"},
        {"Thirds", "e", "", 1.0f, 1.0f, "1"},
        {"Hammer", "e", "", 0.7f, 0.0f, ""},
        {"Portam.", "e", "", 1.9f, 1.0f, "1"},
        {"Human.", "%", "10", 0.45f, 0.45f, "45"},
        {"", "%", "10", 0.05f, 0.05f, "5"},
        {"Dynamics", "%", "40", 0.8f, 0.8f, "80"},
    };
    for (int32_t index = 0; index < 16; ++index) {
        const Case& c = cases[index];
        EXPECT_EQ(host::textOf(effect, vst::kPlugGetParamName, index), c.name) << index;
        EXPECT_EQ(host::textOf(effect, vst::kPlugGetParamLabel, index), c.label) << index;
        EXPECT_EQ(host::textOf(effect, vst::kPlugGetParamDisplay, index), c.shown) << index;
        EXPECT_EQ(host::dispatch(effect, vst::kPlugCanBeAutomated, index), 1) << index;
        // Suspended, as a host restoring a project sets them: kept and shown.
        effect->setParameter(effect, index, c.set);
        EXPECT_EQ(effect->getParameter(effect, index), c.read) << index;
        EXPECT_EQ(host::textOf(effect, vst::kPlugGetParamDisplay, index), c.shownAfter) << index;
    }
    // Index 16 is the first one past the last parameter.
    EXPECT_EQ(host::dispatch(effect, vst::kPlugCanBeAutomated, 16), 0);
    host::dispatch(effect, vst::kPlugMainsChanged, 0, 1);
    // Repeats the sets with processing switched on, where the answers must be the same. The
    // default texts can't be checked again, as the first loop has already replaced the values.
    for (int32_t index = 0; index < 16; ++index) {
        const Case& c = cases[index];
        effect->setParameter(effect, index, c.set);
        EXPECT_EQ(effect->getParameter(effect, index), c.read) << index;
        EXPECT_EQ(host::textOf(effect, vst::kPlugGetParamDisplay, index), c.shownAfter) << index;
    }
    bool described = false;
    // One matching line is enough, so the description may hold other lines in any order. The
    // expected 0.5 is the value that the loops above gave to Gain.
    for (const std::string& line : host::describe(effect)) {
        described |= line == "parameter 7: name \"Gain\" label \"%\" display \"50\" value 0.5";
    }
    EXPECT_TRUE(described);
    host::closeInstance(effect);
}

TEST_F(PluginBinary, ProgramNamesAsAHostSeesThem) {
    AEffect* effect = module->createInstance();
    ASSERT_NE(effect, nullptr);
    // The text has 30 characters and a record's name holds 25 bytes, so 24 characters and the
    // closing zero remain, which cuts it after "thirty".
    char name[] = "a program name of thirty chars";
    host::dispatch(effect, vst::kPlugSetProgramName, 0, 0, name);
    EXPECT_EQ(host::textOf(effect, vst::kPlugGetProgramName), "a program name of thirty");
    char text[64] = "untouched";
    // The constructor made program 0 the current one, so the name set above is found under index
    // 0.
    EXPECT_EQ(host::dispatch(effect, vst::kPlugGetProgramNameIndexed, 0, 0, text), 1);
    EXPECT_STREQ(text, "a program name of thirty");
    // 127 is the last record. Its name is still empty, and that empty text must replace what the
    // buffer held.
    EXPECT_EQ(host::dispatch(effect, vst::kPlugGetProgramNameIndexed, 127, 0, text), 1);
    EXPECT_STREQ(text, "");
    // The call before emptied the buffer, so it needs a new content to show that the refused index
    // 128 writes nothing.
    std::strcpy(text, "untouched");
    EXPECT_EQ(host::dispatch(effect, vst::kPlugGetProgramNameIndexed, 128, 0, text), 0);
    EXPECT_STREQ(text, "untouched");
    host::closeInstance(effect);
}
