// vsthost: the project's own small VST 2.4 host for the console.
//
//   vsthost info <plug-in>     load the plug-in through its entry and print what a host reads
//   vsthost editor <plug-in> --capture <file.bmp> [--click x y] [--drag x0 y0 x1 y1] [--frames n]
//                              (Windows) open the editor in a window of its own, post the mouse
//                              input in the order given (a click goes to the child window under it,
//                              a row of the pattern list say), run n frames of the message loop
//                              after each step and write the window's pixels to a BMP file
//   vsthost render <plug-in> <file.mid> <out.wav> [--rate 44100] [--block 512]
//                  [--tempo 120 | --no-time-info] [--param <index>=<value>]... [--pcm16]
//                              play a Standard MIDI File (format 0 or 1, all tracks, its own tempo
//                              map) through the plug-in and write the stereo output; prints the
//                              length, the peak and the real-time factor; warns first when no
//                              track starts a note, or the samples folder is not set or holds no
//                              sample files

#include "tools/vsthost/LibraryNote.h"
#include "tools/vsthost/MidiFile.h"
#include "tools/vsthost/Render.h"
#include "tools/vsthost/VstHost.h"

#ifdef _WIN32
#include "tools/vsthost/windows/EditorWindow.h"
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns exit status 2, so a caller can print the help and leave with one return; failures to
// load, read or write end in 1 instead.
int usage() {
    std::fprintf(stderr, "usage: vsthost info <plug-in>\n"
                         "       vsthost editor <plug-in> --capture <file.bmp> [--click x y] "
                         "[--drag x0 y0 x1 y1] [--frames n]\n"
                         "       vsthost render <plug-in> <file.mid> <out.wav> [--rate 44100] [--block 512]\n"
                         "                      [--tempo 120 | --no-time-info] [--param <index>=<value>]... "
                         "[--pcm16]\n");
    return 2;
}

// Shared by all three modes. A null result has already been reported on stderr and leaves nothing
// to close. Otherwise the caller owns the instance and must pass it to closeInstance while the
// module is still in scope, because the plug-in's code belongs to that module.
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
    // The open call comes before any other dispatch this program makes to the instance;
    // closeInstance ends what starts here.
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

// A positive number for an option, or 0 when the text is none.
double positive(const char* text) {
    // The end pointer tells a whole number from a partial one: "44100" stops at the terminator and
    // passes, "44100Hz" stops at the H and gives 0, and an empty text leaves end at the start and
    // gives 0. NaN fails the comparison with zero, and "inf" fails isfinite.
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return (end != text && *end == 0 && value > 0.0 && std::isfinite(value)) ? value : 0.0;
}

// Needs argc of at least 5, which main checks, since three paths are read before the options start
// at index 5.
int render(int argc, char** argv) {
    const char* pluginPath = argv[2];
    const char* midiPath = argv[3];
    const char* wavPath = argv[4];
    host::RenderOptions options;
    // A reference to the process-wide settings that the callback answers from, so they are filled
    // in before the plug-in is loaded and can ask.
    host::HostSettings& settings = host::settings();
    bool pcm16 = false;
    for (int i = 5; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        // The value is tested at i + 1 and consumed only when it passes. A missing or bad one
        // therefore falls through to the last branch, which names the option and not its value.
        if (option == "--rate" && hasValue && positive(argv[i + 1]) > 0.0) {
            options.sampleRate = static_cast<float>(positive(argv[++i]));
        } else if (option == "--block" && hasValue && positive(argv[i + 1]) >= 1.0) {
            // The lower limit is 1 because the cast drops the fraction: 512.9 becomes 512, but 0.5
            // would become a block of no frames.
            options.blockSize = static_cast<int32_t>(positive(argv[++i]));
        } else if (option == "--tempo" && hasValue && positive(argv[i + 1]) > 0.0) {
            settings.tempo = positive(argv[++i]);
            // Of --tempo and --no-time-info, the one given last decides whether the time request
            // is answered.
            settings.timeInfo = true;
        } else if (option == "--no-time-info") {
            settings.timeInfo = false;
        } else if (option == "--param" && hasValue) {
            int index = -1;
            float value = 0.0f;
            char end = 0;
            // The trailing %c catches leftover text. "3=0.5" converts two fields and is accepted,
            // "3=0.5x" converts three, and "3=" only one.
            if (std::sscanf(argv[++i], "%d=%f%c", &index, &value, &end) != 2 || index < 0) {
                std::fprintf(stderr, "vsthost: bad parameter %s\n", argv[i]);
                return usage();
            }
            options.parameters.emplace_back(index, value);
        } else if (option == "--pcm16") {
            pcm16 = true;
        } else {
            std::fprintf(stderr, "vsthost: bad option %s\n", option.c_str());
            return usage();
        }
    }
    // The rate and block size live in two places: the options drive the rendering, the settings
    // answer the plug-in. Copying after the loop keeps them equal whatever the order of the
    // arguments.
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;

    const host::MidiFile song = host::readMidiFile(midiPath);
    if (!song.valid) {
        std::fprintf(stderr, "vsthost: %s: %s\n", midiPath, song.error.c_str());
        return 1;
    }
    // Only a warning: the rendering goes on and the WAV file is still written.
    if (!host::startsANote(song)) {
        std::fprintf(stderr, "vsthost: %s: its %d track(s) start no note, so the render is silence", midiPath,
                     song.tracks);
        if (song.tracksPastHeader > 0) {
            std::fprintf(stderr, " (%d more track(s) follow the %d its header declares and are not played)",
                         song.tracksPastHeader, song.tracks);
        }
        std::fprintf(stderr, "\n");
    }
    const std::string note = host::silentLibraryNote();
    if (!note.empty()) {
        std::fprintf(stderr, "%s\n", note.c_str());
    }
    host::PluginModule module(pluginPath);
    AEffect* effect = openInstance(module, pluginPath);
    if (effect == nullptr) {
        return 1;
    }
    // The instance is already open here, so this exit has to close it, unlike the earlier ones.
    if (effect->processReplacing == nullptr) {
        std::fprintf(stderr, "vsthost: %s cannot process by replacing\n", pluginPath);
        host::closeInstance(effect);
        return 1;
    }
    const host::Rendering audio = host::renderMessages(effect, song.messages, options);
    // The audio is held in the Rendering's own vectors, so the instance can go before the file is
    // written.
    host::closeInstance(effect);
    if (!host::writeWav(wavPath, audio, options.sampleRate, pcm16)) {
        std::fprintf(stderr, "vsthost: cannot write %s\n", wavPath);
        return 1;
    }
    // Full scale is 1.0, so a peak of 1.0 prints as 0 dB and 0.5 as about -6.02 dB. Silence is
    // given as minus infinity without taking the logarithm of zero.
    const double peakDb = audio.peak > 0.0f ? 20.0 * std::log10(audio.peak) : -INFINITY;
    std::printf("wrote %s\n", wavPath);
    std::printf("length: %.3f s (%zu frames at %g Hz), %zu MIDI messages from %d track(s)\n", audio.seconds,
                audio.left.size(), static_cast<double>(options.sampleRate), song.messages.size(),
                song.tracks);
    std::printf("peak: %.6f (%.2f dBFS)\n", static_cast<double>(audio.peak), peakDb);
    // Audio length over time spent: 10 s rendered in 0.5 s gives 20.0, and anything above 1 is
    // faster than real time.
    std::printf("real-time factor: %.1f (%.3f s to render)\n",
                audio.wallSeconds > 0.0 ? audio.seconds / audio.wallSeconds : INFINITY, audio.wallSeconds);
    return 0;
}

#ifdef _WIN32

// The arguments start after the plug-in path and are walked twice. This first pass picks up the
// capture path and frame count and steps over coordinates, so an unknown option ends in usage
// before the plug-in is loaded. The second pass posts the input.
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
        // The inner block ends the window's life before closeInstance below: its destructor closes
        // the editor, which needs a live instance.
        host::EditorWindow window(effect);
        if (!window.editorOpen()) {
            std::fprintf(stderr, "vsthost: the editor of %s did not open\n", path);
            result = 1;
        } else {
            // Frames run before the first input too, so messages waiting from the open are handled
            // first. With the default of 10, one click makes 20 frames in all.
            window.runFrames(frames);
            for (int i = 0; i < argc; ++i) {
                if (std::strcmp(argv[i], "--click") == 0) {
                    window.click(std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
                    // The click is only posted; these frames deliver it before the next step or
                    // the capture.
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
            // Printed even when the bitmap could not be written, but not when the editor failed to
            // open.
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
    // Five arguments cover the mode and its three paths; with fewer, control falls through to
    // usage.
    if (argc >= 5 && std::strcmp(argv[1], "render") == 0) {
        return render(argc, argv);
    }
    if (argc >= 3 && std::strcmp(argv[1], "editor") == 0) {
#ifdef _WIN32
        // Passes on only what follows the plug-in path. With nothing there the count is 0, and the
        // editor mode answers with usage for want of a capture path.
        return editor(argv[2], argc - 3, argv + 3);
#else
        std::fprintf(stderr, "vsthost: the editor mode needs the Windows build\n");
        return 1;
#endif
    }
    return usage();
}
