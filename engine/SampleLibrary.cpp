/*
 * Keeps one copy of each string recording's head and past buffer for the whole process and lends
 * it to the engines' records. An engine raises mMasterCount, creates the tables, then asks
 * shareHead for its heads; past buffers come later through attachLoadedPastBuffer or
 * storePastBuffer. purgePastBuffers frees those attached to a lone engine, and leaveSampleLibrary
 * empties both tables with the last one. One mutex guards the tables, their frame counts and the
 * attach steps, while shareHead reads its file with the mutex released.
 */
#include "engine/SampleLibrary.h"

#include "engine/GuitarSample.h"
#include "engine/SkarvoldeMaster.h"
#include "platform/os/Files.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <new>

// clang-format off
const char* const mFiles[kSampleCount] = {
    "O_E06_", "O_FS6_", "O_GS6_", "O_AS6_", "O_C6_",  "O_D6_",  "O_EE6_", "O_FSS6_",
    "O_A05_", "O_B5_",  "O_CS5_", "O_DS5_", "O_F5_",  "O_G5_",  "O_AA5_", "O_BBB5_",
    "O_D04_", "O_E4_",  "O_FS4_", "O_GS4_", "O_AS4_", "O_C4_",  "O_DD4_", "O_EE4_",
    "O_G03_", "O_A3_",  "O_B3_",  "O_CS3_", "O_DS3_", "O_F3_",  "O_G3_",  "O_AA3_",
    "O_B02_", "O_CS2_", "O_DS2_", "O_F2_",  "O_G2_",  "O_A2_",  "O_B2_",  "O_CSS2_",
    "O_E01_", "O_FS1_", "O_GS1_", "O_AS1_", "O_C1_",  "O_D1_",  "O_E1_",  "O_FSS1_",
};
// clang-format on

std::atomic<int> mMasterCount{0};
// Atomic because the engines' palm-noise loads change it without taking the mutex.
std::atomic<int> mSampleMemory{0};
// Null until createSampleTables points it at headTable, so that call has to come before shareHead
// indexes it.
int16_t* (*mSampleHeads)[kSampleCount] = nullptr;
int16_t* (*mPastBuffers)[kSampleCount] = nullptr;

namespace {

// The tables live as long as the module, so that unloading it loses nothing.
int16_t* headTable[kTakeCount][kSampleCount];
int16_t* pastTable[kTakeCount][kSampleCount];
// The frames each table entry holds: an engine that shares an entry never reads beyond them,
// whatever the file's size is by then, and a free takes back exactly what the load counted.
int headTableFrames[kTakeCount][kSampleCount];
int pastTableFrames[kTakeCount][kSampleCount];
// A head being read outside the lock; an engine that wants it meanwhile waits for headRead().
bool headReading[kTakeCount][kSampleCount];

// One condition serves all entries, so a woken thread must test the headReading flag of its own
// take and sample again.
std::condition_variable& headRead() {
    static std::condition_variable condition;
    return condition;
}

// Under the lock, as every function below.
bool holdsPastBuffer(const GuitarSample& record) {
    return !pastBufferMissing(record) && pastBufferView(record).buffer != nullptr;
}

// Gives back two bytes per stored frame, so an entry of 190000 frames lowers the total by 380000.
// Records that point at the entry have to let go of it first. Clearing pointer and count makes a
// second call for the same entry do nothing.
void freeEntry(int16_t* (*table)[kSampleCount], int (&frames)[kTakeCount][kSampleCount], int take,
               int sample) {
    if (table[take][sample] != nullptr) {
        mSampleMemory.fetch_sub(2 * frames[take][sample]);
        delete[] table[take][sample];
        table[take][sample] = nullptr;
        frames[take][sample] = 0;
    }
}

} // namespace

std::mutex& sampleLibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

bool samplePath(char (&path)[kSamplePathBytes], const char* folder, const char* fileName) {
    // The bounded length keeps a folder without a terminating zero from being read past its array.
    const int folderChars = static_cast<int>(strnlen(folder, os::kSamplesFolderBytes - 1));
    const int written = std::snprintf(path, sizeof path, "%.*s%cso_samp%c%s", folderChars, folder,
                                      os::kPathSeparator, os::kPathSeparator, fileName);
    // snprintf answers the length the whole path needs, so a value at or above the buffer size
    // means that it was cut. The path is emptied then, so that a cut name cannot open some other
    // file.
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof path) {
        path[0] = 0;
        return false;
    }
    return true;
}

bool stringSamplePath(char (&path)[kSamplePathBytes], const char* folder, int sample, int take) {
    // Tested before sample indexes mFiles. Sample 9 with take 1 passes and gives the name
    // "O_B5_2.wav".
    if (sample < 0 || sample >= kSampleCount || take < 0 || take >= kTakeCount) {
        path[0] = 0;
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%s%d.wav", mFiles[sample], take + 1);
    return samplePath(path, folder, name);
}

int sampleFileFrames(const char* path) {
    const int64_t size = os::fileSize(path);
    // The upper limit keeps 2 * frames, the byte count added to mSampleMemory, within an int.
    if (size < 0 || size > INT_MAX) {
        return -1;
    }
    // A file of 1046 bytes gives 523 frames, though only 500 lie behind the 46-byte offset; a read
    // of all 523 from there ends in 23 zero frames.
    return static_cast<int>(size / 2);
}

int16_t* readSampleFrames(const char* path, int64_t offset, int frames) {
    // The caller owns the buffer and frees it with delete[]. Zero frames still give a non-null
    // pointer, so an empty file counts as loaded.
    int16_t* buffer = new (std::nothrow) int16_t[frames];
    if (buffer == nullptr) {
        return nullptr;
    }
    const std::size_t bytes = 2 * static_cast<std::size_t>(frames);
    const std::size_t got = os::readFile(path, offset, buffer, bytes);
    // Clears only what the read did not fill, so a failed read, with 0 bytes got, leaves silence
    // instead of stray memory.
    std::memset(reinterpret_cast<char*>(buffer) + got, 0, bytes - got);
    return buffer;
}

void createSampleTables() {
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    if (mSampleHeads == nullptr) {
        mSampleHeads = headTable;
    }
    if (mPastBuffers == nullptr) {
        mPastBuffers = pastTable;
    }
}

int16_t* shareHead(int take, int sample, const char* path, int fileFrames, int& playableFrames) {
    std::unique_lock<std::mutex> lock(sampleLibraryMutex());
    // Waits only while this very entry is being read. If that read failed, the entry is still null
    // and the woken engine goes on to try the file itself.
    headRead().wait(lock, [&] { return !headReading[take][sample]; });
    if (int16_t* held = mSampleHeads[take][sample]; held != nullptr) {
        // A file now missing (-1) gives 0 playable frames even though a buffer is returned; a file
        // that has grown is cut to what the buffer holds.
        playableFrames = std::clamp(fileFrames, 0, headTableFrames[take][sample]);
        return held;
    }
    playableFrames = 0;
    if (fileFrames < 0) {
        return nullptr;
    }
    // The flag claims the entry before the lock is dropped, so two engines cannot both read and
    // store it. With the lock free, other entries stay usable during the slow file read.
    headReading[take][sample] = true;
    lock.unlock();
    int16_t* buffer = readSampleFrames(path, kSampleDataOffset, fileFrames);
    lock.lock();
    // Cleared on failure too, or engines waiting for this entry would never wake up to try it.
    headReading[take][sample] = false;
    if (buffer != nullptr) {
        mSampleHeads[take][sample] = buffer;
        headTableFrames[take][sample] = fileFrames;
        mSampleMemory.fetch_add(2 * fileFrames);
        playableFrames = fileFrames;
    }
    lock.unlock();
    headRead().notify_all();
    return buffer;
}

void leaveSampleLibrary(GuitarSample* stringRecords) {
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    int live = mMasterCount.load();
    // The count is not taken below zero.
    if (live > 0) {
        live = mMasterCount.fetch_sub(1) - 1;
    }
    if (live != 0) {
        return;
    }
    // Every entry goes, also those loaded for engines gone before: no engine is left to take
    // them over, and nothing would free them when the module is unloaded.
    for (int sample = 0; sample < kSampleCount; ++sample) {
        for (int take = 0; take < kTakeCount; ++take) {
            GuitarSample& record = stringRecords[take * kSampleCount + sample];
            if (record.head != nullptr) {
                record.headMissing = 1;
            }
            if (holdsPastBuffer(record)) {
                detachPastBuffer(record);
            }
            freeEntry(mSampleHeads, headTableFrames, take, sample);
            freeEntry(mPastBuffers, pastTableFrames, take, sample);
        }
    }
}

bool attachLoadedPastBuffer(GuitarSample& record, int take, int sample) {
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    int16_t* loaded = mPastBuffers[take][sample];
    if (loaded == nullptr) {
        return false;
    }
    // The frame count comes from the table, not from the file, so the record's limit matches the
    // buffer it gets.
    attachPastBuffer(record, loaded, pastTableFrames[take][sample]);
    return true;
}

// Takes over the buffer. Two loads of one entry may both reach this point; the first stored one
// stays, because records may already play from it, and the later one is deleted.
void storePastBuffer(GuitarSample& record, int take, int sample, int16_t* buffer, int frames) {
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    if (mPastBuffers[take][sample] != nullptr) {
        delete[] buffer;
    } else {
        mPastBuffers[take][sample] = buffer;
        pastTableFrames[take][sample] = frames;
        mSampleMemory.fetch_add(2 * frames);
    }
    attachPastBuffer(record, mPastBuffers[take][sample], pastTableFrames[take][sample]);
}

void SkarvoldeMaster::purgePastBuffers() {
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    // Checked again under the lock: an engine built since the caller looked may be playing them.
    if (mMasterCount.load() != 1) {
        return;
    }
    for (int take = 0; take < kTakeCount; ++take) {
        for (int sample = 0; sample < kSampleCount; ++sample) {
            GuitarSample& record = samples[take * kSampleCount + sample];
            // Goes by this engine's records, so a table entry that is loaded but not attached here
            // stays for a later attach.
            if (holdsPastBuffer(record)) {
                // Record and table entry change together, so no voice reads a freed buffer.
                detachPastBuffer(record);
                freeEntry(mPastBuffers, pastTableFrames, take, sample);
            }
        }
    }
}
