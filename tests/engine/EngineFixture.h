#pragma once

#include "common/StateClass.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Clock.h"
#include "platform/os/Random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Where a voice plays: fretboard block, string index and fret.
struct Place {
    int block;
    int string;
    int fret;
    bool operator==(const Place&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << "(block " << p.block << ", string " << p.string << ", fret " << p.fret << ")";
}

// An engine on the fake clock, with helpers to read back where its voices play.
class EngineTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStartTick = 100000;

    void SetUp() override {
        os::installFakeClock(kStartTick);
        state = StateClass{};
        engine = std::make_unique<SkarvoldeMaster>(44100.0f, &state);
        engine->strum = static_cast<double>(0.15f);
    }
    void TearDown() override { os::removeFakeClock(); }

    GuitarVoice& voice(int i) { return engine->poly.voices[i]; }

    // The first draw after seeding with the current tick: every draw of one millisecond.
    static int drawNow() {
        os::seedRandom(os::tickCount());
        return os::nextRandom();
    }

    Place placeOf(const GuitarVoice& v) const {
        for (int block = 0; block < 2; ++block) {
            const GuitarNote* first = &engine->guitarNotes[block][0];
            if (v.guitarNote >= first && v.guitarNote < first + kFretboardEntries) {
                const int entry = static_cast<int>(v.guitarNote - first);
                return Place{block, entry / 16, entry % 16};
            }
        }
        return Place{-1, -1, -1};
    }

    // Indices of the active voices, in voice order.
    std::vector<int> activeVoices() const {
        std::vector<int> found;
        for (int i = 0; i < kVoiceCount; ++i) {
            if (engine->poly.voices[i].active != 0) {
                found.push_back(i);
            }
        }
        return found;
    }

    // Occupies all but `free` voices with a sounding note that no test plays.
    void occupyVoices(int free) {
        for (int i = 0; i < kVoiceCount - free; ++i) {
            GuitarVoice& v = voice(i);
            v.active = 1;
            v.note = 127;
            v.mode = -1;
            v.type = kVoiceSoloNote;
            v.state = kVoiceRelease;
        }
    }

    static double semitones(double n) { return std::pow(2.0, n / 12.0); }

    StateClass state;
    std::unique_ptr<SkarvoldeMaster> engine;
};
