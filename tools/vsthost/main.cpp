// vsthost: the project's own small VST 2.4 host for the console.
//
//   vsthost info <plug-in>
//       load the plug-in through its entry and print what a host reads
//   vsthost render <plug-in> <file.mid> <out.wav> [--rate 44100] [--block 512]
//                  [--tempo 120 | --no-time-info] [--param <index>=<value>]... [--pcm16]
//       play a Standard MIDI File (format 0 or 1, all tracks, its own tempo map) through the
//       plug-in and write the stereo output; prints the length, the peak and the real-time factor

#include "tools/vsthost/MidiFile.h"
#include "tools/vsthost/Render.h"
#include "tools/vsthost/VstHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: vsthost info <plug-in>\n"
        "       vsthost render <plug-in> <file.mid> <out.wav> [--rate 44100] [--block 512]\n"
        "                      [--tempo 120 | --no-time-info] [--param <index>=<value>]... [--pcm16]\n");
    return 2;
}

AEffect* openPlugin(host::PluginModule& module, const char* path) {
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
    AEffect* effect = openPlugin(module, path);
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
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return (end != text && *end == 0 && value > 0.0 && std::isfinite(value)) ? value : 0.0;
}

int render(int argc, char** argv) {
    const char* pluginPath = argv[2];
    const char* midiPath = argv[3];
    const char* wavPath = argv[4];
    host::RenderOptions options;
    host::HostSettings& settings = host::settings();
    bool pcm16 = false;
    for (int i = 5; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--rate" && hasValue && positive(argv[i + 1]) > 0.0) {
            options.sampleRate = static_cast<float>(positive(argv[++i]));
        } else if (option == "--block" && hasValue && positive(argv[i + 1]) >= 1.0) {
            options.blockSize = static_cast<int32_t>(positive(argv[++i]));
        } else if (option == "--tempo" && hasValue && positive(argv[i + 1]) > 0.0) {
            settings.tempo = positive(argv[++i]);
            settings.timeInfo = true;
        } else if (option == "--no-time-info") {
            settings.timeInfo = false;
        } else if (option == "--param" && hasValue) {
            int index = -1;
            float value = 0.0f;
            char end = 0;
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
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;

    const host::MidiFile song = host::readMidiFile(midiPath);
    if (!song.valid) {
        std::fprintf(stderr, "vsthost: %s: %s\n", midiPath, song.error.c_str());
        return 1;
    }
    host::PluginModule module(pluginPath);
    AEffect* effect = openPlugin(module, pluginPath);
    if (effect == nullptr) {
        return 1;
    }
    if (effect->processReplacing == nullptr) {
        std::fprintf(stderr, "vsthost: %s cannot process by replacing\n", pluginPath);
        host::closeInstance(effect);
        return 1;
    }
    const host::Rendering audio = host::renderMessages(effect, song.messages, options);
    host::closeInstance(effect);
    if (!host::writeWav(wavPath, audio, options.sampleRate, pcm16)) {
        std::fprintf(stderr, "vsthost: cannot write %s\n", wavPath);
        return 1;
    }
    const double peakDb = audio.peak > 0.0f ? 20.0 * std::log10(audio.peak) : -INFINITY;
    std::printf("wrote %s\n", wavPath);
    std::printf("length: %.3f s (%zu frames at %g Hz), %zu MIDI messages from %d track(s)\n", audio.seconds,
                audio.left.size(), static_cast<double>(options.sampleRate), song.messages.size(),
                song.tracks);
    std::printf("peak: %.6f (%.2f dBFS)\n", static_cast<double>(audio.peak), peakDb);
    std::printf("real-time factor: %.1f (%.3f s to render)\n",
                audio.wallSeconds > 0.0 ? audio.seconds / audio.wallSeconds : INFINITY, audio.wallSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) {
        return info(argv[2]);
    }
    if (argc >= 5 && std::strcmp(argv[1], "render") == 0) {
        return render(argc, argv);
    }
    return usage();
}
