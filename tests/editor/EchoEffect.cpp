/*
 * Supplies the editor tests with an effect of 16 parameters and a host that writes down what it is
 * told. Automate, begin and end calls become short text lines in one locked list, which tests
 * compare; other opcodes are answered without logging.
 */
#include "tests/editor/EchoEffect.h"

#include <cstdio>

std::mutex HostLog::lock;
std::vector<std::string> HostLog::calls;

intptr_t loggingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    char line[64] = {};
    switch (opcode) {
    case vst::kHostVersion:
        return vst::kVstVersion;
    case vst::kHostAutomate:
        std::snprintf(line, sizeof line, "automate %d %g", index, static_cast<double>(opt));
        break;
    case vst::kHostBeginEdit:
        std::snprintf(line, sizeof line, "begin %d", index);
        break;
    case vst::kHostEndEdit:
        std::snprintf(line, sizeof line, "end %d", index);
        break;
    default:
        return 0;
    }
    std::lock_guard<std::mutex> guard(HostLog::lock);
    HostLog::calls.emplace_back(line);
    return 1;
}

EchoEffect::EchoEffect() : AudioEffectX(loggingHost, 0, 16) {
    for (auto& value : values) {
        value.store(0.0f);
    }
    hasEditor(true);
    gui = new Gui(this);
    gui->setStateObject(&state);
}

// Indices 0 to 15 are stored and shown; 100 to 104 only reach the gui, so getParameter(100) still
// answers 0. Others are ignored.
void EchoEffect::setParameter(int32_t index, float value) {
    if (index >= 0 && index < 16) {
        values[index].store(value);
        gui->setParameter(index, value);
    } else if (index >= 100 && index <= 104) {
        gui->setParameter(index, value);
    }
}

float EchoEffect::getParameter(int32_t index) {
    return index >= 0 && index < 16 ? values[index].load() : 0.0f;
}
