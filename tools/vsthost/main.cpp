// vsthost: the project's own small VST 2.4 host for the console.
//
//   vsthost info <plug-in>     load the plug-in through its entry and print what a host reads
//   vsthost editor <plug-in> --capture <file.bmp> [--click x y] [--drag x0 y0 x1 y1] [--frames n]
//                              (Windows) open the editor in a window of its own, post the mouse
//                              input in the order given, run n frames of the message loop after each
//                              step and write the window's pixels to a BMP file

#include "tools/vsthost/VstHost.h"

#ifdef _WIN32
#include "tools/vsthost/windows/EditorWindow.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: vsthost info <plug-in>\n"
                         "       vsthost editor <plug-in> --capture <file.bmp> [--click x y] "
                         "[--drag x0 y0 x1 y1] [--frames n]\n");
    return 2;
}

AEffect* openInstance(host::PluginModule& module, const char* path) {
    if (!module.loaded() || !module.hasEntry()) {
        std::fprintf(stderr, "vsthost: cannot load %s: %s\n", path, module.error().c_str());
        return nullptr;
    }
    AEffect* effect = module.createInstance();
    if (effect == nullptr) {
        std::fprintf(stderr, "vsthost: %s made no instance\n", path);
        return nullptr;
    }
    host::dispatch(effect, vst::kPlugOpen);
    return effect;
}

int info(const char* path) {
    host::PluginModule module(path);
    AEffect* effect = openInstance(module, path);
    if (effect == nullptr) {
        return 1;
    }
    for (const std::string& line : host::describe(effect)) {
        std::printf("%s\n", line.c_str());
    }
    host::closeInstance(effect);
    return 0;
}

#ifdef _WIN32

int editor(const char* path, int argc, char** argv) {
    const char* capturePath = nullptr;
    int frames = 10;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--capture") == 0 && i + 1 < argc) {
            capturePath = argv[++i];
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--click") == 0 && i + 2 < argc) {
            i += 2;
        } else if (std::strcmp(argv[i], "--drag") == 0 && i + 4 < argc) {
            i += 4;
        } else {
            return usage();
        }
    }
    if (capturePath == nullptr) {
        return usage();
    }
    host::PluginModule module(path);
    AEffect* effect = openInstance(module, path);
    if (effect == nullptr) {
        return 1;
    }
    if ((effect->flags & vst::kFlagHasEditor) == 0) {
        std::fprintf(stderr, "vsthost: %s has no editor\n", path);
        host::closeInstance(effect);
        return 1;
    }
    int result = 0;
    {
        host::EditorWindow window(effect);
        if (!window.editorOpen()) {
            std::fprintf(stderr, "vsthost: the editor of %s did not open\n", path);
            result = 1;
        } else {
            window.runFrames(frames);
            for (int i = 0; i < argc; ++i) {
                if (std::strcmp(argv[i], "--click") == 0) {
                    window.click(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
                    window.runFrames(frames);
                } else if (std::strcmp(argv[i], "--drag") == 0) {
                    window.drag(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]),
                                std::atoi(argv[i + 4]));
                    window.runFrames(frames);
                }
            }
            const host::Capture capture = window.capture();
            if (!host::writeBitmapFile(capture, capturePath)) {
                std::fprintf(stderr, "vsthost: cannot write %s\n", capturePath);
                result = 1;
            } else {
                std::printf("editor %d x %d captured to %s\n", capture.width, capture.height, capturePath);
            }
            for (const host::HostCall& call : host::recordedCalls()) {
                std::printf("host call %d index %d value %g\n", call.opcode, call.index,
                            static_cast<double>(call.value));
            }
        }
    }
    host::closeInstance(effect);
    return result;
}

#endif

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    host::registerCommonControls();
#endif
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) {
        return info(argv[2]);
    }
    if (argc >= 3 && std::strcmp(argv[1], "editor") == 0) {
#ifdef _WIN32
        return editor(argv[2], argc - 3, argv + 3);
#else
        std::fprintf(stderr, "vsthost: the editor mode needs the Windows build\n");
        return 1;
#endif
    }
    return usage();
}
