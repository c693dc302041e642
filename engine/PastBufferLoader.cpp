#include "engine/PastBufferLoader.h"

#include "engine/GuitarSample.h"
#include "engine/PolyPhonyMaster.h"
#include "engine/SampleLibrary.h"
#include "platform/os/Thread.h"

#include <mutex>
#include <new>

uint8_t myMutex[22][248][26];

namespace {

// The flags cover takes 0 and 1, samples 0 to 47 and the pool's voices; anything else loads nothing.
bool withinFlags(const PastBufferRequest& request) {
    return request.take >= 0 && request.take < kTakeCount && request.sample >= 0 &&
           request.sample < kSampleCount && request.voice >= 0 && request.voice < kVoiceCount;
}

// Sets the request's flag unless a load of the same take and sample runs for any voice; the test
// and the setting are one step under the lock.
bool claimLoad(const PastBufferRequest& request) {
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    for (int voice = 0; voice < kVoiceCount; ++voice) {
        if (myMutex[request.take][request.sample][voice] != 0) {
            return false;
        }
    }
    myMutex[request.take][request.sample][request.voice] = 1;
    return true;
}

void endLoad(const PastBufferRequest& request) {
    std::lock_guard<std::mutex> lock(sampleLibraryMutex());
    myMutex[request.take][request.sample][request.voice] = 0;
}

// Starts a loader on the pool's current request, counted as running until the thread ends it.
os::Thread* startLoader(PolyPhonyMaster& pool) {
    PastBufferRequest* request =
        new (std::nothrow) PastBufferRequest{&pool, pool.requestTake, pool.requestSample, pool.requestVoice};
    if (request == nullptr) {
        return nullptr;
    }
    pool.runningLoads.fetch_add(1, std::memory_order_relaxed);
    os::Thread* thread = os::startThread(CreatePastBuff, request);
    if (thread == nullptr) {
        pool.runningLoads.fetch_sub(1, std::memory_order_relaxed);
        delete request;
    }
    return thread;
}

} // namespace

uint32_t CreatePastBuff(void* argument) {
    if (argument == nullptr) {
        return 0;
    }
    const PastBufferRequest request = *static_cast<PastBufferRequest*>(argument);
    delete static_cast<PastBufferRequest*>(argument);
    if (request.pool == nullptr) {
        return 0;
    }
    if (withinFlags(request) && claimLoad(request)) {
        request.pool->createPastBuffer(request.take, request.sample, request.voice);
        endLoad(request);
    }
    // The last touch of the engine: its teardown may go on from here.
    request.pool->runningLoads.fetch_sub(1, std::memory_order_release);
    return 0;
}

void PolyPhonyMaster::createPastBuffer(int take, int sample, int voice) {
    if (samples == nullptr) {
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
    GuitarSample& record = samples[take * kSampleCount + sample];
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
    os::releaseThread(startLoader(*this));
}

void PolyPhonyMaster::waitForLoads() const {
    while (runningLoads.load(std::memory_order_acquire) != 0) {
        os::sleepMs(1);
    }
}
