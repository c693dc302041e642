#include "common/Relaxed.h"
#include "editor/Gui.h"
#include "editor/PatternFolder.h"
#include "engine/SkarvoldeMaster.h"
#include "midi/MIDIEvent.h"
#include "midi/MIDISong.h"
#include "midi/MIDITrack.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "plugin/SkarvoldeGuitar.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The pattern time base: 960 ticks a quarter note at 44.1 kHz and 100 beats per minute.
constexpr double kSamplesPerTick = 27.56;
constexpr double kReferenceRate = 44100.0;
constexpr double kReferenceTempo = 100.0;
constexpr int32_t kTimeInfoWithoutRequest = 0;

constexpr uint8_t kNoteOffKind = 8;
constexpr uint8_t kControlChangeKind = 11;
constexpr uint8_t kNoteOffStatus = 0x80; // channel 1: the file's channel is not passed on
constexpr uint8_t kNoteOnStatus = 0x90;
constexpr uint8_t kControlChangeStatus = 0xB0;
constexpr uint8_t kSkippedNote = 255;
constexpr uint8_t kFirstSentController = 1;
constexpr uint8_t kLastSentController = 6;
constexpr uint8_t kNoChannel = 255;

// The last event of a track is never sent: a well-formed track ends with End of Track.
bool atEnd(const MIDITrack& track) {
    return track.playIndex >= track.otherCount + track.noteCount - 1;
}

// Where in the block an event goes, as if every block had this size and they were counted from
// the pattern's start.
int32_t offsetInBlock(double due, int32_t blockSize) {
    if (blockSize <= 0 || !(due >= 0.0)) {
        return 0;
    }
    if (due < 2147483648.0) {
        return static_cast<int32_t>(due) % blockSize;
    }
    // Beyond the int range a wider truncation keeps the place in the block.
    if (due < 9.0e18) {
        return static_cast<int32_t>(static_cast<int64_t>(due) % blockSize);
    }
    return 0;
}

// The list gives names of files in the pattern folder; a name that would lead out of it is not
// read.
bool namesFileInFolder(const char* name) {
    return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr;
}

// Reads the file whole into a new image and parses it; the song keeps its own copies. False when
// the file is missing, unreadable, too large or does not parse.
bool readSong(MIDISong& song, const char* path) {
    const int64_t size = os::fileSize(path);
    if (size <= 0 || size > kMaxPatternFileBytes) {
        return false;
    }
    unsigned char* image = new (std::nothrow) unsigned char[static_cast<std::size_t>(size)];
    if (image == nullptr) {
        return false;
    }
    const std::size_t read = os::readFile(path, 0, image, static_cast<std::size_t>(size));
    const bool parsed = song.Parse(image, static_cast<int>(read)) == 1;
    delete[] image;
    return parsed;
}

} // namespace

float SkarvoldeGuitar::filterValue(const CategoryFilter& filter) {
    return static_cast<float>(relaxedLoad(state.*filter.field));
}

void SkarvoldeGuitar::processInternalMIDI(int32_t blockSize) {
    patternPosition =
        static_cast<int32_t>(static_cast<uint32_t>(patternPosition) + static_cast<uint32_t>(blockSize));
    if (master == nullptr || gui == nullptr) {
        return;
    }
    Gui& editor = *gui;
    PolyPhonyMaster& poly = master->poly;
    const bool open = editor.isOpen();
    const float play = editor.getParameter(kTagPlay);
    const bool playOn = play == 1.0f;
    const bool playOff = play == 0.0f;
    const char* listed = editor.getSelectedMIDIFileNameFromList();
    // A name too long to be held counts as no choice.
    const char* selection = listed != nullptr && std::strlen(listed) < kPatternNameSize ? listed : "";
    const bool selected = selection[0] != 0;
    auto differs = [&editor, selection] {
        return editor.loadedPatternName != nullptr && std::strcmp(selection, editor.loadedPatternName) != 0;
    };
    const bool starting = playOn && editor.patternPlaying == 0;

    if (starting || (open && differs())) {
        if (selected) {
            master->remove(kAllNotes);
        } else {
            lastActivityTick = os::tickCount();
        }
    }

    if (!open) {
        editor.statesPushed = false;
    } else if (!editor.statesPushed) {
        for (const CategoryFilter& filter : kCategoryFilters) {
            editor.setParameter(filter.tag, filterValue(filter));
        }
        editor.statesPushed = true;
    }

    if (selected && (starting || (open && editor.getDragFile() == nullptr))) {
        editor.patternPlaying = 1;
        loadPattern(selection);
    } else if (playOff && editor.patternPlaying == 1) {
        // Stopping does not rewind the track; the next start loads the file again.
        patternPosition = 0;
        editor.patternPlaying = 0;
        master->remove(kAllNotes);
        lastActivityTick = os::tickCount();
    }

    const bool loadedBySelection =
        open && selected && (editor.loadedPatternName == nullptr || (editor.statesPushed && differs()));
    if (loadedBySelection) {
        loadPattern(selection); // plays from the next step on
    } else if (poly.riffSong != nullptr && poly.riffTrack != nullptr && editor.statesPushed && selected &&
               !atEnd(*poly.riffTrack) && playOn) {
        playPattern(*poly.riffTrack, blockSize);
    }

    if (poly.riffSong != nullptr && poly.riffTrack != nullptr && atEnd(*poly.riffTrack)) {
        poly.riffTrack->ResetTrack();
        patternPosition = 0;
    }
}

void SkarvoldeGuitar::loadPattern(const char* name) {
    PolyPhonyMaster& poly = master->poly;
    char path[kPatternPathSize];
    const bool named = patternFilePath(path, poly.samplesFolder, name);
    delete poly.riffSong;
    poly.riffTrack = nullptr;
    poly.riffSong = new (std::nothrow) MIDISong();
    if (poly.riffSong != nullptr && named && namesFileInFolder(name)) {
        MIDISong& song = *poly.riffSong;
        // A song that failed stays until the next load, without a track to play.
        if (readSong(song, path) && song.trackCount > 0 && song.tracks[0] != nullptr) {
            song.Reset();
            poly.riffTrack = song.tracks[0];
            poly.riffTrack->ResetTrack();
        }
    }
    std::snprintf(loadedPattern, sizeof loadedPattern, "%s", name);
    gui->loadedPatternName = loadedPattern;
    gui->setDragFile(path);
    patternPosition = 0;
}

void SkarvoldeGuitar::playPattern(MIDITrack& track, int32_t blockSize) {
    const uint32_t position = static_cast<uint32_t>(patternPosition);
    while (!atEnd(track)) {
        const MIDIEvent* event = track.GetCurEvent();
        if (event == nullptr) {
            break;
        }
        // The host's tempo and rate are read for every event, so a tempo change acts at once.
        const double rateFactor = static_cast<double>(getSampleRate()) / kReferenceRate;
        if (event->IsNoteEv()) {
            const double due =
                event->time * kSamplesPerTick * rateFactor * hostTempoFactor(vst::kTimeTempoValid);
            if (!(static_cast<double>(position) >= due)) {
                break;
            }
            const auto* note = static_cast<const MIDINote*>(event);
            if (note->note != kSkippedNote) {
                sendPatternEvent(note->kind == kNoteOffKind ? kNoteOffStatus : kNoteOnStatus, note->note,
                                 note->velocity, offsetInBlock(due, blockSize));
            }
        } else if (event->kind == kControlChangeKind && event->Channel() != kNoChannel) {
            // A meta event of type 11 has no channel; only a control change is a channel event.
            const auto* change = static_cast<const MIDIChanDouble*>(event);
            if (change->data1 >= kFirstSentController && change->data1 <= kLastSentController) {
                const double at =
                    event->time * kSamplesPerTick * hostTempoFactor(kTimeInfoWithoutRequest) * rateFactor;
                sendPatternEvent(kControlChangeStatus, change->data1, change->data2,
                                 offsetInBlock(at, blockSize));
            }
        }
        track.NextEventPlay();
    }
}

void SkarvoldeGuitar::sendPatternEvent(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset) {
    VstMidiEvent event{};
    event.type = vst::kMidiEventType;
    event.byteSize = sizeof event;
    event.deltaFrames = offset;
    event.flags = vst::kRealtimeEventFlag;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    VstEvents list{};
    list.numEvents = 1;
    list.reserved = 0;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    processEvents(&list);
}

double SkarvoldeGuitar::hostTempoFactor(int32_t request) {
    const VstTimeInfo* info = getTimeInfo(request);
    if (info == nullptr) {
        return 1.0;
    }
    // A tempo that is no positive number would stop the pattern or make its times meaningless.
    const double factor = kReferenceTempo / info->tempo;
    return info->tempo > 0.0 && std::isfinite(factor) ? factor : 1.0;
}
