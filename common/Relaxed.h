#pragma once

#include <atomic>

// Fields that one thread writes while another reads them, each value whole and no reader needing
// two of them to agree: relaxed atomic access, a plain load or store on the targets we build for.
template <typename T> inline T relaxedLoad(T& field) {
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}

template <typename T> inline void relaxedStore(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
