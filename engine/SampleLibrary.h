#pragma once

// The process-wide sample tables that every engine of the host process shares. Table entries,
// their share of mSampleMemory and the records' attach and free steps change under
// sampleLibraryMutex(); mSampleMemory may be read without it for display.

#include "platform/os/SamplesFolder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

struct GuitarSample;

constexpr int kSampleCount = 48; // six strings by eight recordings
constexpr int kTakeCount = 2;
constexpr int kHeadFrames = 190000;
constexpr int64_t kSampleDataOffset = 46; // 16-bit mono frames from here on
// A past buffer holds the recording from its head's middle frame to the end of the file, so it
// repeats the second half of the head.
constexpr int kPastBufferFirstFrame = kHeadFrames / 2;
constexpr int64_t kPastBufferOffset = kSampleDataOffset + 2 * kPastBufferFirstFrame;

// File-name prefixes, indexed string row * 8 + k (row 0 is string 6, k the recording at fret 2k).
extern const char* const mFiles[kSampleCount];

extern std::atomic<int> mMasterCount;  // live engines
extern std::atomic<int> mSampleMemory; // bytes of sample data loaded
// [take][sample] tables; created empty by the first engine that finds them absent, never freed.
extern int16_t* (*mSampleHeads)[kSampleCount];
extern int16_t* (*mPastBuffers)[kSampleCount];

std::mutex& sampleLibraryMutex();

// Room for the longest folder, both separators, "so_samp" and a file name.
constexpr std::size_t kSamplePathBytes = os::kSamplesFolderBytes + 32;

// <folder><sep>so_samp<sep><fileName>; false (and an empty path) when it would not fit.
bool samplePath(char (&path)[kSamplePathBytes], const char* folder, const char* fileName);
// The path of a string recording: mFiles[sample] + the take digit (take + 1) + ".wav".
bool stringSamplePath(char (&path)[kSamplePathBytes], const char* folder, int sample, int take);

// floor(size / 2) frames, the header counted in; -1 when there is no regular file at the path or
// it is too large for the byte counts.
int sampleFileFrames(const char* path);

// A new buffer of `frames` frames read from byte `offset` of the file; what the file does not
// hold (it ends early, or cannot be opened) stays zero. None when the buffer cannot be allocated.
int16_t* readSampleFrames(const char* path, int64_t offset, int frames);

// Creates mSampleHeads and mPastBuffers when absent.
void createSampleTables();

// The process's head of take and sample, read from the file only when no engine holds it; a
// second engine built at the same time waits for the first one's read. fileFrames is the head
// length the file gives now (-1: missing). Sets playableFrames to the frames the caller may read
// from the answer, which may be another engine's buffer (then never more than it holds).
int16_t* shareHead(int take, int sample, const char* path, int fileFrames, int& playableFrames);

// Teardown, steps 3 and 4 in one locked step: one engine fewer, and the last one lets go of its
// string records and frees every head and past buffer of the tables.
void leaveSampleLibrary(GuitarSample* stringRecords);

// Attaches the loaded past buffer of take and sample to the record; false when none is loaded.
bool attachLoadedPastBuffer(GuitarSample& record, int take, int sample);
// Stores a freshly read past buffer (or, when one was loaded meanwhile, drops it and takes that
// one) and attaches it to the record.
void storePastBuffer(GuitarSample& record, int take, int sample, int16_t* buffer, int frames);
