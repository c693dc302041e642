/*
 * Keeps each object's reference count and a process-wide atomic count of live objects.
 */
#include "platform/gui/CBaseObject.h"

#include <atomic>

namespace VSTGUI {

namespace {
std::atomic<int32_t> liveCount{0};
}

CBaseObject::CBaseObject() {
    liveCount.fetch_add(1, std::memory_order_relaxed);
}

// Delegating counts the copy as alive and leaves its references at 1, whatever the source holds.
CBaseObject::CBaseObject(const CBaseObject&) : CBaseObject() {}

CBaseObject::~CBaseObject() {
    liveCount.fetch_sub(1, std::memory_order_relaxed);
}

void CBaseObject::forget() {
    if (--references == 0) {
        delete this;
    }
}

int32_t CBaseObject::liveObjects() {
    return liveCount.load(std::memory_order_relaxed);
}

} // namespace VSTGUI
