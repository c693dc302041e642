/*
 * Builds one engine and takes it apart again. Construction fills the envelope tables, loads the
 * palm recordings and the string heads into the records, points the fretboard at those records and
 * starts the loader threads last. Palm buffers belong to the engine and are freed here, while
 * string heads come from the process-wide tables and are given up through leaveSampleLibrary.
 */
#include "engine/SkarvoldeMaster.h"

#include "engine/SampleLibrary.h"
#include "midi/MIDISong.h"
#include "platform/os/SamplesFolder.h"

#include <algorithm>
#include <cmath>

namespace {

void fillCurves(SkarvoldeMaster& engine) {
    for (int i = 0; i < 10000; ++i) {
        engine.dynamicsCurve[i] = i / 20000.0 + 0.5;
        // Falls to 0.01, where the renderer ends a release, at about index 7083, well before the
        // table's end.
        engine.releaseCurve[i] = std::pow(0.99935, i);
    }
    for (int i = 0; i < 9000; ++i) {
        engine.attackCurve[i] = 1.2 * (1.0 - std::pow(0.9998, i));
    }
    for (int i = 0; i < 100; ++i) {
        // Climbs only to about 0.71 at index 99, whereas attackCurve ends near 1.0.
        engine.fastAttackCurve[i] = 1.2 * (1.0 - std::pow(0.991, i));
    }
    for (int i = 0; i < 300; ++i) {
        engine.fastReleaseCurve[i] = std::pow(0.9725, i);
    }
}

// Both blocks alike: entry string * 16 + fret; odd frets play the recording of the fret below,
// one semitone up.
void fillFretboard(SkarvoldeMaster& engine) {
    for (GuitarNote(&block)[kFretboardEntries] : engine.guitarNotes) {
        // Entries 96 to 99 of each block are not written here.
        for (int entry = 0; entry < 96; ++entry) {
            const int string = entry / 16;
            const int fret = entry % 16;
            GuitarNote& note = block[entry];
            note.semitones = fret % 2;
            note.stringIndex = string;
            // Entry 37 is string 2, fret 5: recording 2 * 8 + 2 = 18 with semitones 1, and its
            // second take is record 66.
            note.samples[0] = &engine.samples[string * 8 + fret / 2];
            note.samples[1] = &engine.samples[48 + string * 8 + fret / 2];
            note.samples[2] = nullptr;
        }
    }
}

void setPalmNote(GuitarNote& note, GuitarSample* record) {
    note.semitones = 0.0;
    note.stringIndex = 0;
    note.samples[0] = nullptr;
    note.samples[1] = nullptr;
    // Noise voices look up slot take + 2, so the palm record sits here and the two take slots stay
    // null.
    note.samples[2] = record;
}

// A palm-noise recording is each engine's own, whole and counted for every engine; a missing
// file leaves the record attached with no frames.
void loadPalmSample(GuitarSample& record, int index, const char* folder, const char* fileName) {
    record.take = 0;
    record.index = index;
    char path[kSamplePathBytes];
    const int frames = samplePath(path, folder, fileName) ? sampleFileFrames(path) : -1;
    if (frames >= 0) {
        // The frame count includes the 46 header bytes, so the last 23 frames lie past the file's
        // end and stay zero.
        record.head = readSampleFrames(path, kSampleDataOffset, frames);
        if (record.head != nullptr) {
            record.headFrames = frames;
            mSampleMemory.fetch_add(2 * frames);
        }
    }
    record.headMissing = 0;
}

void freePalmSample(GuitarSample& record) {
    // Setting headMissing here keeps a second call from subtracting the bytes twice.
    if (record.headMissing == 0 && record.head != nullptr) {
        record.headMissing = 1;
        mSampleMemory.fetch_sub(2 * record.headFrames);
        delete[] record.head;
        record.head = nullptr;
    }
}

// Every string record takes the process's head, read here only when no engine holds it.
void loadStringHeads(GuitarSample* records, const char* folder) {
    for (int sample = 0; sample < kSampleCount; ++sample) {
        for (int take = 0; take < kTakeCount; ++take) {
            char path[kSamplePathBytes];
            const int fileFrames = stringSamplePath(path, folder, sample, take) ? sampleFileFrames(path) : -1;
            GuitarSample& record = records[take * kSampleCount + sample];
            record.take = take;
            record.index = sample;
            // The cap makes a longer file give a full head of 190000 frames, the length
            // requestPastBuffer asks for; a missing file passes -1 on.
            record.head = shareHead(take, sample, path, std::min(fileFrames, kHeadFrames), record.headFrames);
            record.headMissing = 0;
        }
    }
}

} // namespace

SkarvoldeMaster::SkarvoldeMaster(float sampleRate, StateClass* state)
    : sampleRate(sampleRate), rateRatio(44100.0f / sampleRate), strum(static_cast<double>(0.12f)),
      portamento(static_cast<double>(0.4f)), state(state) {
    mMasterCount.fetch_add(1);
    fillCurves(*this);
    os::readSamplesFolder(poly.samplesFolder);
    equalizer = new Equalizer(sampleRate);
    loadPalmSample(samples[kPalmDownRecord], 0, poly.samplesFolder, "palm_down.wav");
    setPalmNote(palmNotes[0], &samples[kPalmDownRecord]);
    loadPalmSample(samples[kPalmUpRecord], 1, poly.samplesFolder, "palm_up.wav");
    setPalmNote(palmNotes[1], &samples[kPalmUpRecord]);
    // Must precede loadStringHeads, whose heads are shared through these tables.
    createSampleTables();
    loadStringHeads(samples, poly.samplesFolder);
    fillFretboard(*this);
    // Set before the threads start, because createPastBuffer gives up while this pointer is null.
    poly.samples = samples;
    poly.pastBufferLoader.start();
}

SkarvoldeMaster::~SkarvoldeMaster() {
    // Loads under way write into the records until they end.
    poly.pastBufferLoader.stop();
    if (poly.riffSong != nullptr) {
        poly.riffSong->Clear();
        delete poly.riffSong;
        poly.riffSong = nullptr;
        poly.riffTrack = nullptr;
    }
    freePalmSample(samples[kPalmDownRecord]);
    freePalmSample(samples[kPalmUpRecord]);
    leaveSampleLibrary(samples);
    delete equalizer;
}
