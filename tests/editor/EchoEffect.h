#pragma once

#include "common/StateClass.h"
#include "editor/Gui.h"
#include "platform/vst/AudioEffectX.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// What the host heard from the effect: automation and edit gestures, from any thread.
struct HostLog {
    static std::mutex lock;
    static std::vector<std::string> calls;
    static std::vector<std::string> taken() {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::string> result;
        result.swap(calls);
        return result;
    }
};

intptr_t loggingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

// Stands in for the instrument: stores the sixteen parameters, echoes them to the editor and
// forwards the status indices, as the instrument's setParameter does.
class EchoEffect : public AudioEffectX {
public:
    EchoEffect();
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void processReplacing(float**, float**, int32_t) override {}

    Gui* gui;
    StateClass state;
    std::atomic<float> values[16];
};
