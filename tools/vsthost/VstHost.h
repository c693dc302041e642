#pragma once

#include "platform/vst/VstAbi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace os {
struct SharedLibrary;
}

namespace host {

// What the host answers to the plug-in's callbacks; one set per process, like a real host's.
struct HostSettings {
    intptr_t version = vst::kVstVersion;
    bool timeInfo = true; // answer the time request, or give none
    double tempo = 120.0;
    float sampleRate = 44100.0f;
    int32_t blockSize = 512;
};

// A callback the plug-in made that a test may want to see.
struct HostCall {
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    float value;
};

HostSettings& settings();
std::vector<HostCall>& recordedCalls(); // automation and edit gestures, in order
audioMasterCallback callback();

// A plug-in module loaded by path, as a host loads it.
class PluginModule {
public:
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    bool loaded() const { return library != nullptr; }
    const std::string& error() const { return loadError; }
    // The exported entry: VSTPluginMain, else the legacy name.
    bool hasEntry() const { return entry != nullptr; }
    // Asks the entry for a new instance; none when the entry refuses.
    AEffect* createInstance() const;

private:
    os::SharedLibrary* library = nullptr;
    AEffect* (*entry)(audioMasterCallback) = nullptr;
    std::string loadError;
};

// Thin calls into an instance through its dispatcher, as hosts make them.
intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f);
std::string textOf(AEffect* effect, int32_t opcode, int32_t index = 0);
void closeInstance(AEffect* effect);

// The identity, flags, counts, parameters and capability answers, as text lines.
std::vector<std::string> describe(AEffect* effect);

} // namespace host
