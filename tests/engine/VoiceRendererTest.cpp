/*
 * Renders single voices through the engine sample by sample and compares the mix, the envelope
 * positions and the voice's own fields with worked-out numbers. A voice is put directly into a
 * slot, its fields are set to the situation under test, and then getSampleMix reads and scales the
 * sample before stepStepper moves the position on. The Renderer tests share one engine and a store
 * of made-up recordings that the voices play from. The Stepper tests build their own engines and
 * fill in voice fields by hand, since they look at timing and pitch and need no recording.
 */
#include "common/StateClass.h"
#include "engine/SkarvoldeMaster.h"
#include "tests/support/TestVoices.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using testing_support::constantFrame;
using testing_support::rampFrame;
using testing_support::Recording;

// The engine is built on a pointer to state, so state is declared first: members are destroyed in
// reverse order, and the engine goes before it.
class Renderer : public ::testing::Test {
protected:
    void SetUp() override { useRate(44100.0f); }

    // This replaces the whole engine, so a GuitarVoice reference taken before the call dangles
    // afterwards. Start voices anew after changing the rate.
    void useRate(float rate) { engine = std::make_unique<SkarvoldeMaster>(rate, &state); }

    // A tail of pastFrames frames is made with the recording but stays missing for the engine
    // until attachPast is called. With pastFrames at 0 there is no tail to attach.
    Recording& recording(int headFrames, int16_t (*frame)(int) = constantFrame, int pastFrames = 0) {
        return recordings.emplace_back(headFrames, frame, pastFrames);
    }

    // Mode is -1 for the types other than chord notes, and source is null for harmonic voices,
    // which compute their sound instead of reading a recording.
    GuitarVoice& voice(int index, int type, int mode, double velocity, Recording* source) {
        return testing_support::startVoice(*engine, index, type, mode, velocity, source);
    }

    // A full head with a tail of 200000 frames (frames 95000 to 294999), attached, played by a
    // voice with no envelope (a state of no meaning), no velocity ramp and no halving: the mix is
    // 1.8 times the read.
    GuitarVoice& rawVoiceWithTail() {
        Recording& rec = recording(190000, rampFrame, 200000);
        rec.attachPast();
        // Velocity 120 makes the velocity factor 120 / 120 = 1, and a solo note lacks the factor
        // 0.5 of a mode 0 chord note, which leaves 1.8 alone.
        GuitarVoice& v = voice(0, kVoiceSoloNote, -1, 120.0, &rec);
        v.state = 1;
        return v;
    }

    // One output sample as the block loop makes it: mix, then step.
    double sample(int i = 0) {
        // The index i is the sample's place in its block and is compared with a voice's startTime.
        // The last argument sets the speed of the velocity ramp.
        const double mix = engine->getSampleMix(i, 0, 0, 0.1f, 0.4);
        engine->stepStepper(i);
        return mix;
    }

    // Output samples until the condition holds; answers how many it took (or limit + 1).
    int samplesUntil(const std::function<bool()>& done, int limit = 100000) {
        // The condition is tested after a sample, so at least one is rendered even if it held
        // before. Running out gives limit + 1, which no expected count equals; a condition that
        // stays false renders exactly limit samples.
        for (int n = 1; n <= limit; ++n) {
            sample();
            if (done()) {
                return n;
            }
        }
        return limit + 1;
    }

    StateClass state;
    std::unique_ptr<SkarvoldeMaster> engine;
    // A deque keeps its elements in place when it grows at the end, so recordings handed to voices
    // earlier stay valid as more are added.
    std::deque<Recording> recordings;
};

// A cleared voice has the state kVoicePlaying, so the state alone does not tell a sounding voice
// from a free one; active does.
bool isFree(const GuitarVoice& v) {
    return v.active == 0 && v.legato == 0 && v.state == kVoicePlaying && v.link == -1 && v.startTime == 0.0 &&
           v.level == 0.0 && v.age == 0.0 && v.note == -1 && v.guitarNote == nullptr;
}

} // namespace

TEST_F(Renderer, FirstSampleOfAModeZeroChordNoteAtVelocity120) {
    GuitarVoice& v = voice(0, kVoiceChordNote, 0, 120.0, &recording(1000));
    const double mix = sample();
    // The attack moves before the sample is scaled: the position goes from 0 to 30.75, is cut to
    // entry 30, and that level already applies to this first sample. The mix is 1000 * 0.5 *
    // 0.00718 * 1.8, about 6.46.
    EXPECT_EQ(v.attackPos, 30.75);
    EXPECT_NEAR(v.level, 0.00718, 1e-5);
    EXPECT_EQ(v.level, engine->attackCurve[30]);
    EXPECT_DOUBLE_EQ(mix, 1000.0 * 0.5 * engine->attackCurve[30] * 1.8 * 1.0);
}

TEST_F(Renderer, DelayedVoiceSoundsRawWhileItsVelocityRampRuns) {
    GuitarVoice& v = voice(0, kVoiceSoloNote, -1, 80.0, &recording(1000));
    // A start delay holds back the attack but does not silence the voice. The ramp reaches 80 / 38
    // = 2.105, so entry 2 of the dynamics curve scales the sample, and no attack level enters the
    // product.
    v.startDelay = 10.0;
    const double mix = sample();
    // The ramp moves by 80 / (0.4 * 70 + 10) per sample; the attack waits for the delay.
    EXPECT_NEAR(v.dynamicsPos, 80.0 / 38.0, 1e-12);
    EXPECT_EQ(v.attackPos, 0.0);
    EXPECT_DOUBLE_EQ(mix, 1000.0 * engine->dynamicsCurve[2] * 1.8 * (80.0 / 120.0));
}

TEST_F(Renderer, ReleaseClearsTheVoiceAtTheEndOfItsCurve) {
    struct Case {
        int legato;
        int samples;
    };
    // At 44.1 kHz the release lasts about 187 ms, and about 145 ms for a legato voice. The first
    // case frees slot 3, so the second can start there.
    for (const Case& test : {Case{0, 8256}, Case{1, 6382}}) {
        // The value is widened from a float, which differs slightly from the double 0.42; the
        // sample counts below belong to this exact value.
        engine->release = static_cast<double>(0.42f);
        GuitarVoice& v = voice(3, kVoiceSoloNote, -1, 120.0, &recording(20000));
        v.legato = static_cast<uint8_t>(test.legato);
        v.state = kVoiceRelease;
        v.level = 1.0;
        EXPECT_EQ(samplesUntil([&] { return v.active == 0; }), test.samples) << "legato " << test.legato;
        EXPECT_TRUE(isFree(v));
    }
}

TEST_F(Renderer, FastReleaseParksAfter166Samples) {
    GuitarVoice& v = voice(2, kVoiceSoloNote, -1, 120.0, &recording(20000));
    v.state = kVoiceFastRelease;
    v.level = 1.0;
    // The end of a fast release shows in the velocity, not in active: after about 3.8 ms the voice
    // is silent but keeps its slot, and further samples must neither sound nor free it.
    EXPECT_EQ(samplesUntil([&] { return v.velocity == 0.0; }), 166);
    EXPECT_EQ(v.active, 1);
    EXPECT_EQ(v.state, kVoiceFastRelease);
    EXPECT_EQ(v.level, 0.0);
    for (int n = 0; n < 100; ++n) {
        EXPECT_EQ(sample(), 0.0);
    }
    EXPECT_EQ(v.active, 1);
}

TEST_F(Renderer, PalmMuteCutoffFallsInThreeRanges) {
    struct Case {
        float loFq;
        double belowLowRange; // the fall per sample below 150 Hz
    };
    // Below 150 Hz the fall is (1 - loFq) * 0.017 per sample: 0.78 * 0.017 = 0.01326 for 0.22, and
    // nothing for 1, where the cutoff stops.
    for (const Case& test : {Case{0.22f, 0.01326}, Case{1.0f, 0.0}}) {
        GuitarVoice& v = voice(5, kVoiceMutedSoloNote, -1, 120.0, &recording(20000));
        v.shaper.tone = 0.08f;
        v.shaper.hiFq = 0.2f;
        v.shaper.loFq = test.loFq;
        v.shaper.initNoteShaper(44100.0f, 0.0, 0.0, true);
        ASSERT_NEAR(v.shaper.cutoff, 2800.0, 1e-3);
        double worst[3] = {0.0, 0.0, 0.0};
        int seen[3] = {0, 0, 0};
        const double falls[3] = {0.6624, 0.0456, test.belowLowRange};
        // With Lo FQ at 1 the cutoff never gets down to 3, so the count of samples in the lowest
        // range ends the loop. At 0.22 that range takes about 147 / 0.01326 = 11086 samples, well
        // below the limit.
        while (v.shaper.cutoff >= 3.0 && seen[2] < 20000) {
            const double before = v.shaper.cutoff;
            sample();
            // The range is chosen by the cutoff before the step, so a step that crosses a bound
            // still has the fall of the range it started in.
            const int range = before >= 280.0 ? 0 : before >= 150.0 ? 1 : 2;
            worst[range] = std::fmax(worst[range], std::fabs(before - v.shaper.cutoff - falls[range]));
            ++seen[range];
        }
        for (int range = 0; range < 3; ++range) {
            EXPECT_GT(seen[range], 0) << range;
            EXPECT_LT(worst[range], 1e-6) << "range " << range << ", Lo FQ " << test.loFq;
        }
        if (test.loFq == 1.0f) {
            // The last step of the middle range, at most 0.0456, carries the cutoff just under
            // 150, and there it stays.
            EXPECT_LT(v.shaper.cutoff, 150.0);
            EXPECT_GT(v.shaper.cutoff, 149.0);
            continue;
        }
        // Below 3 Hz it is set back to 3 and falls one step, in turn.
        for (int n = 0; n < 6; ++n) {
            const double before = v.shaper.cutoff;
            sample();
            // From 3 it falls to 2.98674, and the next sample sets it back to 3. The float
            // subtraction repeats the rounding of the float parameter.
            EXPECT_DOUBLE_EQ(v.shaper.cutoff,
                             before < 3.0 ? 3.0 : 3.0 - static_cast<double>(1.0f - 0.22f) * 0.017);
        }
    }
}

TEST_F(Renderer, HeadCrossesIntoThePastBufferOnce) {
    GuitarVoice& v = rawVoiceWithTail();
    const Recording& rec = recordings.back();
    // The first read lies halfway between the head's last two frames. At 189999.5 no next frame is
    // left in the head, so the next mix jumps to 190001.0, which is entry 190001 - 95000 = 95001
    // of the tail.
    v.position = 189998.5;
    EXPECT_DOUBLE_EQ(sample(), 1.8 * (0.5 * rampFrame(189998) + 0.5 * rampFrame(189999)));
    EXPECT_EQ(v.pastStarted, 0.0);
    EXPECT_EQ(v.position, 189999.5);
    // The mix is called without the step here, to show that the jump happens in getSampleMix
    // itself.
    EXPECT_EQ(engine->getSampleMix(0, 0, 0, 0.1f, 0.4), 1.8 * rec.past[95001]);
    EXPECT_EQ(v.position, 190001.0);
    EXPECT_EQ(v.pastStarted, 1.0);
    EXPECT_EQ(rec.past[95001], rampFrame(190001));
    engine->stepStepper(0);
    EXPECT_EQ(sample(), 1.8 * rampFrame(190002)); // no second jump
}

TEST_F(Renderer, PastBufferPlaysToItsLastFrame) {
    // The last entry has no frame after it to interpolate towards.
    GuitarVoice& v = rawVoiceWithTail();
    // Marks the head as already left, so that positions set by hand are read from the tail as they
    // stand, without the jump made on entering it.
    v.pastStarted = 1.0;
    struct Case {
        double position;
        double expected;
    };
    // A position less 95000 is the index into the tail: 294998 reads entry 199998, which still has
    // a neighbour, while 294999 is entry 199999, the last one, and gives silence like the
    // positions beyond it.
    const Case cases[] = {
        {199999.0, 1.8 * rampFrame(199999)},
        {200000.0, 1.8 * rampFrame(200000)}, // the count of entries, not the end of them
        {285000.0, 1.8 * rampFrame(285000)},
        {294997.5, 1.8 * (0.5 * rampFrame(294997) + 0.5 * rampFrame(294998))},
        {294998.0, 1.8 * rampFrame(294998)},
        {294999.0, 0.0},
        {295000.0, 0.0},
        {400000.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        v.position = c.position;
        EXPECT_EQ(engine->getSampleMix(0, 0, 0, 0.1f, 0.4), c.expected);
        EXPECT_EQ(v.position, c.position);
    }
}

TEST_F(Renderer, MissingTailIsSilenceUntilItArrivesThenPlaysTheFrameDueByThen) {
    Recording& rec = recording(190000, rampFrame, 200000);
    GuitarVoice& v = voice(0, kVoiceSoloNote, -1, 120.0, &rec);
    // The first mix finds the head used up and jumps to 190001, and its step leads to 190002.
    // After 50 samples the position is 190001 + 50 = 190051, though nothing was heard.
    v.position = 189999.0;
    for (int n = 0; n < 50; ++n) {
        EXPECT_EQ(sample(), 0.0);
    }
    // It entered the past buffer at frame 190001 as it would have with the buffer there, and went on.
    EXPECT_EQ(v.pastStarted, 1.0);
    EXPECT_EQ(v.position, 190051.0);
    EXPECT_GT(v.attackPos, 50.0); // the envelope runs on
    // Attached in the middle of the note: the next read takes entry 190051 - 95000 = 95051, so the
    // late tail joins in time rather than starting from its beginning.
    rec.attachPast();
    v.state = 1; // no envelope from here: the mix is 1.8 times the read
    EXPECT_EQ(sample(), 1.8 * rampFrame(190051));
    EXPECT_EQ(v.position, 190052.0);
}

TEST_F(Renderer, ShortRecordingAtItsLastFrameRunsItsEnvelopeSilentlyAndCanFinish) {
    engine->release = static_cast<double>(0.42f);
    GuitarVoice& v = voice(1, kVoiceChordNote, 0, 120.0, &recording(1000));
    // Frame 999 is the last of 1000 and has no neighbour to interpolate towards. The voice is
    // silent there but its envelope must go on, or a later release could not end and the slot
    // would stay taken.
    v.position = 999.0;
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(sample(), 0.0);
    }
    EXPECT_EQ(v.attackPos, 20 * 30.75);
    v.state = kVoiceRelease;
    // The same count as for a sounding voice without legato, so the end of the recording does not
    // shorten the release.
    EXPECT_EQ(samplesUntil([&] { return v.active == 0; }), 8256);
    EXPECT_TRUE(isFree(v));
}

TEST_F(Renderer, HarmonicVoice) {
    GuitarVoice& v = voice(4, kVoiceHarmonic, -1, 120.0, nullptr);
    ASSERT_EQ(v.pitchRatio, static_cast<float>(std::pow(2.0, (v.note - 40) / 12.0)));
    EXPECT_EQ(engine->getSampleMix(0, 0, 0, 0.1f, 0.4), 0.0); // phase 0
    // Every partial is a sine of a multiple of the phase, so phase 0 is silent at full level too;
    // the loudness is compared at phase 1.
    v.position = 1.0;
    const double loud = engine->getSampleMix(0, 0, 0, 0.1f, 0.4);
    EXPECT_NE(loud, 0.0);
    v.velocity = 60.0;
    // Velocity enters twice, so half of it gives (60 / 120) squared, a quarter of the level.
    EXPECT_DOUBLE_EQ(engine->getSampleMix(0, 0, 0, 0.1f, 0.4), 0.25 * loud);
}

// The partials' sines come from the library only now and then and are turned on by the phase's
// steps in between. Over a minute of the fastest phase at 192 kHz, against the library's sine and
// cosine at every sample, the output stays within 1e-10 of full scale.
TEST_F(Renderer, HarmonicSinesStayWithinATenBillionthOfFullScaleOverAMinuteAt192kHz) {
    useRate(192000.0f);
    engine->pitchBend = 0.25f;
    GuitarVoice& v = voice(0, kVoiceHarmonic, -1, 127.0, nullptr);
    // The note is changed after the voice was started, so the pitch ratio is set again to match
    // it.
    v.note = 107;
    v.pitchRatio = static_cast<float>(std::exp2((107 - 40) / 12.0));
    const double velocity = v.velocity / 120.0;
    double worst = 0.0;
    for (int n = 0; n < 60 * 192000; ++n) {
        if (n % 512 == 0) {
            // At full amplitude throughout, so that the error is measured at full level.
            std::fill(v.partials, v.partials + 5, 1.0);
        }
        const double phi = v.position;
        const double mix = engine->getSampleMix(n % 512, 0, 0, 0.1f, 0.4);
        // Read after the mix and before the step, so that these are the amplitudes this mix used.
        const double* p = v.partials;
        // One sine and one cosine from the library give the rest through the double-angle and sum
        // formulas, for example s3 = sin(2 phi + phi). The four terms with 2.8 are the multiples 2
        // to 5 of the phase, and the one with 3.0 is the sixth.
        const double s1 = std::sin(phi);
        const double c1 = std::cos(phi);
        const double s2 = 2.0 * s1 * c1;
        const double c2 = (c1 - s1) * (c1 + s1);
        const double s3 = s2 * c1 + c2 * s1;
        const double c3 = c2 * c1 - s2 * s1;
        const double s4 = 2.0 * s2 * c2;
        const double c4 = (c2 - s2) * (c2 + s2);
        const double s5 = s4 * c1 + c4 * s1;
        const double s6 = 2.0 * s3 * c3;
        const double exact =
            (2.8 * velocity *
                 (400.0 * p[0] * s2 + 700.0 * p[1] * s3 + 1000.0 * p[2] * s4 + 1000.0 * p[3] * s5) +
             3.0 * velocity * (1000.0 * p[4] * s6)) *
            velocity;
        worst = std::max(worst, std::fabs(mix - exact));
        engine->stepStepper(n % 512);
    }
    // Half of note 107's 3951 Hz, raised by 2^0.25, is about 2349 Hz, and sixty seconds of that
    // are some 885700 radians. The check shows that the error was measured over the long phases
    // too.
    EXPECT_GT(v.position, 880000.0); // the phase the minute reaches
    EXPECT_LT(worst / 32768.0, 1e-10) << worst;
}

TEST_F(Renderer, HarmonicReleaseClearsOnceItsDecayFallsBelowAThousandth) {
    // The number of steps after which 0.991008, the product of the two factors, has decayed to a
    // thousandth.
    const double threshold = std::log(0.001) / std::log(0.999 * 0.992);
    ASSERT_NEAR(threshold, 764.75, 0.01);
    GuitarVoice& v = voice(4, kVoiceHarmonic, -1, 120.0, nullptr);
    v.state = kVoiceRelease;
    v.shaper.startLevel = 100.0;
    // The decay's exponent is 8 times the phase less startLevel. This phase gives 764.70, just
    // short of the threshold, and the second one gives 764.80, just past it. The phase is set by
    // hand, so no step is needed between them.
    v.position = (100.0 + threshold - 0.05) / 8.0;
    engine->getSampleMix(0, 0, 0, 0.1f, 0.4);
    EXPECT_EQ(v.active, 1);
    v.position = (100.0 + threshold + 0.05) / 8.0;
    EXPECT_EQ(engine->getSampleMix(0, 0, 0, 0.1f, 0.4), 0.0);
    EXPECT_TRUE(isFree(v));
}

TEST_F(Renderer, NoiseVoicePlaysItsHeadAndEndsWithIt) {
    Recording& noise = recording(300);
    // A noise voice is freed by the end of its head in all three states. A fast release, which
    // parks a solo note after 166 samples, does not stop it earlier.
    for (int state : {kVoicePlaying, kVoiceRelease, kVoiceFastRelease}) {
        GuitarVoice& v = voice(7, kVoiceNoise, -1, 120.0, &noise);
        v.state = state;
        v.level = 1.0;
        const double first = sample();
        if (state == kVoicePlaying) {
            EXPECT_DOUBLE_EQ(first, 1000.0 * engine->attackCurve[30]); // no factor 1.8
        }
        // The first sample has read frame 0, so the 299th after it stands on frame 299, the last
        // one, where the voice is cleared.
        EXPECT_EQ(samplesUntil([&] { return v.active == 0; }), 299) << state; // at frame 299 of 300
        EXPECT_TRUE(isFree(v));
    }
}

TEST_F(Renderer, VelocityZeroVoicesAddNothing) {
    Recording& rec = recording(20000);
    const int types[][2] = {{kVoiceChordNote, 0},      {kVoiceChordNote, 1}, {kVoiceSoloNote, -1},
                            {kVoiceMutedSoloNote, -1}, {kVoiceHarmonic, -1}, {kVoiceNoise, -1}};
    for (const auto& [type, mode] : types) {
        for (int state : {kVoicePlaying, kVoiceHandover, kVoiceRelease, kVoiceFastRelease}) {
            GuitarVoice& v = voice(0, type, mode, 0.0, &rec);
            v.state = state;
            v.level = 1.0;
            // Away from phase 0, where a harmonic would be silent at any velocity; with the level
            // at 1, the zero velocity is what must silence the voices.
            v.position = 100.0;
            for (int n = 0; n < 10; ++n) {
                EXPECT_EQ(sample(), 0.0) << "type " << type << " mode " << mode << " state " << state;
            }
        }
    }
}

// An attack and the fading of a harmonic's partials take the same time at every rate: their steps
// are 44.1 kHz samples'. (The attack's velocity term and the partials' per-sample factors were
// not: a velocity-0 attack ran backwards above 176.4 kHz, and at 8 kHz an attack took five times
// its time while the partials kept up to a hundred times their level.)
TEST_F(Renderer, AttacksAndHarmonicPartialsTakeTheSameTimeAtEveryRate) {
    struct Measure {
        double attackSeconds[3]; // until the attack's end, at velocities 0, 64 and 127
        double partials[5];      // of a harmonic voice 0.5 s in
    };
    const double velocities[] = {0.0, 64.0, 127.0};
    auto measureAt = [&](float rate) {
        // Builds a fresh engine per rate, so the results are copied into the Measure by value
        // before the next call destroys the voices.
        useRate(rate);
        Measure measure{};
        for (int k = 0; k < 3; ++k) {
            GuitarVoice& v = voice(0, kVoiceSoloNote, -1, velocities[k], &recording(20000));
            const int samples = samplesUntil([&] { return v.attackPos >= 8999.0; }, 200000);
            measure.attackSeconds[k] = samples / static_cast<double>(rate);
            // Frees slot 0 for the next velocity and then for the harmonic voice.
            v.clear();
        }
        GuitarVoice& harmonic = voice(0, kVoiceHarmonic, -1, 120.0, nullptr);
        // The condition never holds, so this simply renders half a second; the returned count is
        // of no use here.
        samplesUntil([] { return false; }, static_cast<int>(0.5 * rate));
        std::copy(harmonic.partials, harmonic.partials + 5, measure.partials);
        return measure;
    };
    const Measure reference = measureAt(44100.0f);
    for (float rate : {8000.0f, 22050.0f, 96000.0f, 192000.0f, 384000.0f}) {
        SCOPED_TRACE(rate);
        const Measure measure = measureAt(rate);
        for (int k = 0; k < 3; ++k) {
            // Within a sample of either rate.
            EXPECT_NEAR(measure.attackSeconds[k], reference.attackSeconds[k], 1.0 / rate + 1.0 / 44100.0)
                << "velocity " << velocities[k];
        }
        for (int p = 0; p < 5; ++p) {
            // The phase's bounds fall a sample earlier or later: a few per cent at 8 kHz.
            EXPECT_NEAR(measure.partials[p] / reference.partials[p], 1.0, 0.05) << "partial " << p;
        }
    }
}

TEST_F(Renderer, CurvePositionsStayOnTheirCurvesForAnyParameterValue) {
    Recording& rec = recording(20000);
    // These serve both as the release and as the ramp's parameter. The last one brings the ramp's
    // divisor, 70 * value + 10, to about -0.0000004, so that a step becomes huge and negative.
    const double bad[] = {std::nan(""), INFINITY, -INFINITY, -1e30, 1e30, -0.142857149};
    for (double value : bad) {
        engine->release = value;
        GuitarVoice& ramp = voice(0, kVoiceSoloNote, -1, 50.0, &rec);
        GuitarVoice& release = voice(1, kVoiceSoloNote, -1, 120.0, &rec);
        release.state = kVoiceRelease;
        release.level = 1.0;
        // Starts within the curve, so that a step in either direction could carry the position off
        // it.
        release.releasePos = 500.0;
        for (int n = 0; n < 50; ++n) {
            engine->getSampleMix(0, 0, 0, 0.1f, value);
            engine->stepStepper(0);
        }
        for (double position : {ramp.dynamicsPos, release.releasePos}) {
            // Both comparisons are false for NaN, so a position that is not a number fails here
            // too.
            EXPECT_TRUE(position >= 0.0 && position <= 9999.0) << value << " " << position;
        }
    }
}

TEST(Stepper, StartDelayIsCountedAt44100) {
    struct Case {
        float rate;
        int heldSamples;
    };
    StateClass state;
    for (const Case& test : {Case{44100.0f, 100}, Case{88200.0f, 200}}) {
        auto engine = std::make_unique<SkarvoldeMaster>(test.rate, &state);
        GuitarVoice& v = engine->poly.voices[6];
        v.active = 1;
        v.type = kVoiceSoloNote;
        v.pitchRatio = 1.0;
        v.startDelay = 100.0;
        int held = 0;
        // The position stays at 0 while the delay runs. At 88.2 kHz a sample takes half a unit off
        // the delay, so 100 units last 200 samples; the limit ends the loop if the voice never
        // starts.
        while (v.position == 0.0 && held < 1000) {
            engine->stepStepper(0);
            ++held;
        }
        // The loop also counts the step that first moves the position, hence one less.
        EXPECT_EQ(held - 1, test.heldSamples) << test.rate;
    }
}

TEST(Stepper, PitchBendMovesTheStepOfSampledVoicesAndTheExponentOfHarmonics) {
    StateClass state;
    auto engine = std::make_unique<SkarvoldeMaster>(48000.0f, &state);
    engine->pitchBend = -0.25f;
    GuitarVoice& sampled = engine->poly.voices[0];
    sampled.active = 1;
    sampled.type = kVoiceChordNote;
    sampled.pitchRatio = 1.0;
    GuitarVoice& harmonic = engine->poly.voices[1];
    harmonic.active = 1;
    harmonic.type = kVoiceHarmonic;
    harmonic.note = 76;
    engine->stepStepper(0);
    // A sampled voice steps by (1 + bend) * 44100 / 48000, here 0.75 * 0.91875 = 0.6890625 frames.
    EXPECT_DOUBLE_EQ(sampled.position, 0.75 * static_cast<double>(44100.0f / 48000.0f));
    // The harmonic's position is a phase in radians, and twice its step, turned into Hz, is the
    // note's frequency. The bend is an exponent here: 659.26 * 2^-0.25 is about 554.4 Hz.
    const double partial2 = 2.0 * harmonic.position * 48000.0 / (2.0 * std::acos(-1.0));
    EXPECT_NEAR(partial2, 659.26 * std::pow(2.0, -0.25), 0.01);
    engine->pitchBend = 0.0f;
    // Back to phase 0, so that the position after one step is again the step itself.
    harmonic.position = 0.0;
    engine->stepStepper(0);
    EXPECT_NEAR(2.0 * harmonic.position * 48000.0 / (2.0 * std::acos(-1.0)), 659.26, 0.01);
}

TEST(Stepper, VoiceWaitsForItsStartTime) {
    StateClass state;
    auto engine = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
    GuitarVoice& v = engine->poly.voices[0];
    v.active = 1;
    v.type = kVoiceHarmonic;
    v.note = 76;
    v.velocity = 120.0;
    // A phase other than 0 and a partial at full level, so that silence at sample 4 can come from
    // the start time alone.
    v.position = 1.0;
    v.pitchRatio = 8.0;
    v.partials[0] = 1.0;
    v.startTime = 5.0;
    // Before its start time a voice is neither heard nor moved; at sample 5, equal to the start
    // time, both begin.
    EXPECT_EQ(engine->getSampleMix(4, 0, 0, 0.1f, 0.4), 0.0);
    engine->stepStepper(4);
    EXPECT_EQ(v.position, 1.0);
    EXPECT_NE(engine->getSampleMix(5, 0, 0, 0.1f, 0.4), 0.0);
    engine->stepStepper(5);
    EXPECT_GT(v.position, 1.0);
}

TEST(Stepper, ResetDeltasChangesOnlyStartTimes) {
    StateClass state;
    auto engine = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
    for (int index = 0; index < kVoiceCount; ++index) {
        GuitarVoice& v = engine->poly.voices[index];
        v.active = 1;
        v.position = 10.0 * index;
        v.startTime = 3.0 + index;
    }
    // Start times are compared with the index within a block, so one left at 5 would hold the
    // voice back again for the first five samples of the next block. The distinct values per voice
    // show that position and active are left as they were.
    engine->resetDeltas();
    for (int index = 0; index < kVoiceCount; ++index) {
        EXPECT_EQ(engine->poly.voices[index].startTime, 0.0);
        EXPECT_EQ(engine->poly.voices[index].position, 10.0 * index);
        EXPECT_EQ(engine->poly.voices[index].active, 1);
    }
}
