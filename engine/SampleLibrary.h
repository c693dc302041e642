#pragma once

// The process-wide sample tables that every engine of the host process shares. Table entries,
// their share of mSampleMemory and the records' attach and free steps change under
// sampleLibraryMutex(); mSampleMemory may be read without it for display.

#include <atomic>
#include <cstdint>
#include <mutex>

constexpr int kSampleCount = 48; // six strings by eight recordings
constexpr int kTakeCount = 2;

// File-name prefixes, indexed string row * 8 + k (row 0 is string 6, k the recording at fret 2k).
extern const char* const mFiles[kSampleCount];

extern std::atomic<int> mMasterCount;  // live engines
extern std::atomic<int> mSampleMemory; // bytes of sample data loaded
// [take][sample] tables; created empty by the first engine that finds them absent, never freed.
extern int16_t* (*mSampleHeads)[kSampleCount];
extern int16_t* (*mPastBuffers)[kSampleCount];

std::mutex& sampleLibraryMutex();
