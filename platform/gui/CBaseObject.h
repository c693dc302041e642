#pragma once

#include <cstdint>

namespace VSTGUI {

// A reference-counted object of the kit: creation gives it its first reference, remember adds
// one and forget drops one, destroying the object at zero. Objects are shared on the GUI thread.
class CBaseObject {
public:
    CBaseObject();
    CBaseObject(const CBaseObject&); // a copy starts with its own first reference
    CBaseObject& operator=(const CBaseObject&) = delete;
    virtual ~CBaseObject();

    void remember() { ++references; }
    void forget();
    int32_t getNbReference() const { return references; }

    // The kit's objects alive in the process, for leak checks.
    static int32_t liveObjects();

private:
    int32_t references = 1;
};

} // namespace VSTGUI
