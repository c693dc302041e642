// vsthost: the project's own small VST 2.4 host for the console.
//
//   vsthost info <plug-in>     load the plug-in through its entry and print what a host reads

#include "tools/vsthost/VstHost.h"

#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: vsthost info <plug-in>\n");
    return 2;
}

int info(const char* path) {
    host::PluginModule module(path);
    if (!module.loaded() || !module.hasEntry()) {
        std::fprintf(stderr, "vsthost: cannot load %s: %s\n", path, module.error().c_str());
        return 1;
    }
    AEffect* effect = module.createInstance();
    if (effect == nullptr) {
        std::fprintf(stderr, "vsthost: %s made no instance\n", path);
        return 1;
    }
    host::dispatch(effect, vst::kPlugOpen);
    for (const std::string& line : host::describe(effect)) {
        std::printf("%s\n", line.c_str());
    }
    host::closeInstance(effect);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) {
        return info(argv[2]);
    }
    return usage();
}
