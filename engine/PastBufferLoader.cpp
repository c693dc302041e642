#include "engine/PastBufferLoader.h"

#include "engine/GuitarSample.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/SampleLibrary.h"
#include "platform/os/Thread.h"

#include <condition_variable>
#include <mutex>

uint8_t myMutex[22][248][26];

namespace {

// The flags cover takes 0 and 1, samples 0 to 47 and the pool's voices; anything else loads nothing.
bool withinFlags(int take, int sample, int voice) {
    return take >= 0 && take < kTakeCount && sample >= 0 && sample < kSampleCount && voice >= 0 &&
           voice < kVoiceCount;
}

std::condition_variable& loadEnded() {
    static std::condition_variable condition;
    return condition;
}

// Under the lock.
bool loadRunning(int take, int sample) {
    for (int voice = 0; voice < kVoiceCount; ++voice) {
        if (myMutex[take][sample][voice] != 0) {
            return true;
        }
    }
    return false;
}

// While a load of the same take and sample runs, for any voice or engine, waits for its end, so
// that the load that follows takes its buffer over instead of reading the file again. The test and
// the setting of the flag are one step under the lock.
void claimLoad(int take, int sample, int voice) {
    std::unique_lock<std::mutex> lock(sampleLibraryMutex());
    loadEnded().wait(lock, [&] { return !loadRunning(take, sample); });
    myMutex[take][sample][voice] = 1;
}

void endLoad(int take, int sample, int voice) {
    {
        std::lock_guard<std::mutex> lock(sampleLibraryMutex());
        myMutex[take][sample][voice] = 0;
    }
    loadEnded().notify_all();
}

} // namespace

void PastBufferLoader::start() {
    if (!wake.valid()) {
        return; // nothing could wake a thread: the records stay without past buffers
    }
    for (os::Thread*& thread : threads) {
        thread = os::startThread(serve, this);
    }
}

void PastBufferLoader::stop() {
    stopping.store(true, std::memory_order_release);
    for (os::Thread* thread : threads) {
        if (thread != nullptr) {
            wake.post();
        }
    }
    for (os::Thread*& thread : threads) {
        os::joinThread(thread);
        thread = nullptr;
    }
}

void PastBufferLoader::request(int take, int sample, int voice) {
    if (!withinFlags(take, sample, voice)) {
        return;
    }
    // Counted first, so that the count never falls below the requests a thread may be serving.
    unserved.fetch_add(1, std::memory_order_relaxed);
    if (wanted[take * kSampleCount + sample].exchange(voice + 1, std::memory_order_acq_rel) != 0) {
        unserved.fetch_sub(1, std::memory_order_relaxed); // asked for already and not yet taken
        return;
    }
    wake.post();
}

bool PastBufferLoader::waitForLoads(uint32_t timeoutMs) const {
    for (uint32_t waited = 0; unserved.load(std::memory_order_acquire) != 0; ++waited) {
        if (waited == timeoutMs) {
            return false;
        }
        os::sleepMs(1);
    }
    return true;
}

bool PastBufferLoader::takeRequest(int& take, int& sample, int& voice) {
    for (int slot = 0; slot < kTakeCount * kSampleCount; ++slot) {
        if (wanted[slot].load(std::memory_order_relaxed) == 0) {
            continue;
        }
        const int asked = wanted[slot].exchange(0, std::memory_order_acq_rel);
        if (asked != 0) {
            take = slot / kSampleCount;
            sample = slot % kSampleCount;
            voice = asked - 1;
            return true;
        }
    }
    return false;
}

// A thread's life: sleeps until woken, then serves requests until none waits.
uint32_t PastBufferLoader::serve(void* argument) {
    PastBufferLoader& loader = *static_cast<PastBufferLoader*>(argument);
    for (;;) {
        loader.wake.wait();
        int take;
        int sample;
        int voice;
        while (!loader.stopping.load(std::memory_order_acquire) && loader.takeRequest(take, sample, voice)) {
            claimLoad(take, sample, voice);
            loader.pool.createPastBuffer(take, sample, voice);
            endLoad(take, sample, voice);
            loader.unserved.fetch_sub(1, std::memory_order_release);
        }
        if (loader.stopping.load(std::memory_order_acquire)) {
            return 0;
        }
    }
}

void PolyPhonyMaster::createPastBuffer(int take, int sample, int voice) {
    if (samples == nullptr) {
        return;
    }
    GuitarSample& record = samples[take * kSampleCount + sample];
    // Asked for again by another voice while its load ran.
    if (!pastBufferMissing(record)) {
        return;
    }
    char path[kSamplePathBytes];
    if (!stringSamplePath(path, samplesFolder, sample, take)) {
        return;
    }
    // Missing, or shrunk since construction to no frames beyond the head.
    const int fileFrames = sampleFileFrames(path);
    if (fileFrames < kHeadFrames) {
        return;
    }
    const int frames = fileFrames - kPastBufferFirstFrame;
    if (attachLoadedPastBuffer(record, take, sample)) {
        return;
    }
    int16_t* buffer = readSampleFrames(path, kPastBufferOffset, frames);
    if (buffer == nullptr) {
        return;
    }
    storePastBuffer(record, take, sample, buffer, frames);
}

void PolyPhonyMaster::requestPastBuffer(int take, GuitarSample* record, int voice) {
    if (record == nullptr || record->headFrames < kHeadFrames || !pastBufferMissing(*record)) {
        return;
    }
    requestTake = take;
    requestSample = record->index;
    requestVoice = voice;
    pastBufferLoader.request(take, record->index, voice);
}
