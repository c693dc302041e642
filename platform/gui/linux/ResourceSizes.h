#pragma once

#include <cstdint>
#include <span>

namespace VSTGUI {

// The bitmap resources of the Windows module by id, with their sizes, read from the bitmap files
// at build time.
struct ResourceSize {
    int32_t id;
    int32_t width;
    int32_t height;
};

std::span<const ResourceSize> resourceSizes();

} // namespace VSTGUI
