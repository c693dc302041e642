#include "engine/SampleLibrary.h"

#include "engine/SkarvoldeMaster.h"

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
std::atomic<int> mSampleMemory{0};
int16_t* (*mSampleHeads)[kSampleCount] = nullptr;
int16_t* (*mPastBuffers)[kSampleCount] = nullptr;

std::mutex& sampleLibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

void SkarvoldeMaster::purgePastBuffers() {
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    for (int take = 0; take < kTakeCount; ++take) {
        for (int sample = 0; sample < kSampleCount; ++sample) {
            GuitarSample& record = samples[take * kSampleCount + sample];
            if (record.pastMissing != 0 || record.pastBuffer == nullptr) {
                continue;
            }
            // Record and table entry change together, so no voice can read a freed buffer.
            std::atomic_ref<uint8_t>(record.pastMissing).store(1, std::memory_order_release);
            mSampleMemory.fetch_sub(2 * record.pastFrames);
            delete[] mPastBuffers[take][sample];
            mPastBuffers[take][sample] = nullptr;
            std::atomic_ref<int>(record.pastFrames).store(0, std::memory_order_release);
            std::atomic_ref<int16_t*>(record.pastBuffer).store(nullptr, std::memory_order_release);
        }
    }
}
