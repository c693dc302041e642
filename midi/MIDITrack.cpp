/*
 * Turns one track chunk into a list of timed events by decoding its bytes twice. Parse copies the
 * chunk and counts its events, Parse2 allocates a list of exactly that size and fills it, and both
 * walk the bytes through forEachEvent and DecodeEvent. The decoded fields are shared state that
 * the next event overwrites, so each pass uses them before stepping over. Playing then moves
 * playIndex through the finished list and leaves the byte cursor alone.
 */
#include "midi/MIDITrack.h"

#include "midi/MIDIBytes.h"
#include "midi/MIDIEvent.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {

constexpr int kChunkHeadBytes = 8;
constexpr uint8_t kSetTempo = 0x51;
constexpr int kNoteNumbers = 128;

} // namespace

MIDITrack::MIDITrack(MIDISong* song) : song(song) {}

// Meta and system events point into data without owning it, so both are released together here.
MIDITrack::~MIDITrack() {
    deleteEvents();
    delete[] data;
}

void MIDITrack::deleteEvents() {
    if (events != nullptr) {
        for (int i = 0; i < eventCount(); ++i) {
            delete events[i];
        }
        delete[] events;
        events = nullptr;
    }
}

template <typename OnEvent> bool MIDITrack::forEachEvent(OnEvent onEvent) {
    rewind();
    while (GoodEvent()) {
        DecodeEvent();
        // onEvent runs before stepOver because eventTick needs the tick before this event and its
        // delta still apart.
        if (!decoded || !onEvent()) {
            return false;
        }
        stepOver();
    }
    return true;
}

int MIDITrack::Parse(unsigned char** cursor, unsigned char* end, int& longestMeta) {
    longestMeta = 0;
    unsigned char* chunk = *cursor;
    if (end - chunk < kChunkHeadBytes || std::memcmp(chunk, "MTrk", 4) != 0) {
        return 0;
    }
    ChangeEndianLong(chunk + 4);
    uint32_t declared = 0;
    std::memcpy(&declared, chunk + 4, sizeof declared);
    unsigned char* body = chunk + kChunkHeadBytes;
    if (declared > static_cast<std::size_t>(end - body)) {
        // The chunk claims more than the image holds: nothing behind it can be found either.
        *cursor = end;
        return 0;
    }
    *cursor = body + declared;
    data = new (std::nothrow) uint8_t[declared];
    if (data == nullptr) {
        return 0;
    }
    // The copy lets event payloads outlive the file image.
    std::memcpy(data, body, declared);
    length = static_cast<int>(declared); // fits: no longer than the image
    if (!forEachEvent([this, &longestMeta] { return countEvent(longestMeta); })) {
        return 0;
    }
    parsed = true;
    return 1;
}

bool MIDITrack::countEvent(int& longestMeta) {
    if (kind == 8 || kind == 9) {
        ++noteCount;
        channelUsed[channel] = true;
    } else if (kind >= 10 && kind <= 14) {
        ++otherCount;
    } else if (isMeta()) {
        ++otherCount;
        if (dataLength > longestMeta) {
            longestMeta = dataLength;
        }
        // A tempo event still counts towards longestMeta but gets no list slot, since Parse2 skips
        // it; the two must agree or the list size is wrong.
        if (data1 == kSetTempo) {
            --otherCount;
        }
    } else if (kind == 15 && (channel == 0 || channel == 7)) {
        ++otherCount;
    } else {
        return false; // F1 to F6, F8 to FE, or data bytes with no status read yet
    }
    return true;
}

int MIDITrack::Parse2() {
    if (!parsed || events != nullptr) {
        return 0;
    }
    // The slots start as null, so deleteEvents can run on a partly filled list.
    events = new (std::nothrow) MIDIEvent*[eventCount()]();
    if (events == nullptr) {
        return 0;
    }
    const bool built = forEachEvent([this] {
        if (isMeta() && data1 == kSetTempo) {
            return true;
        }
        MIDIEvent* event = buildEvent();
        if (event == nullptr) {
            return false;
        }
        // playIndex serves as the fill position and ends at eventCount(), so ResetTrack must come
        // before playing.
        events[playIndex++] = event;
        return true;
    });
    if (!built) {
        deleteEvents();
        return 0;
    }
    return 1;
}

MIDIEvent* MIDITrack::buildEvent() const {
    const double time = eventTick();
    switch (kind) {
    case 8:
    case 9:
        return new (std::nothrow) MIDINote(time, kind, channel, data1, data2);
    case 12:
    case 13:
        return new (std::nothrow) MIDIChanSingle(time, kind, channel, data1);
    case 15:
        if (isMeta()) {
            return new (std::nothrow) MIDIMeta(time, data1, dataLength, eventData);
        }
        // Channel holds the low nibble of the status: 240 + 0 is F0 and 240 + 7 is F7.
        return new (std::nothrow)
            MIDISystem(time, static_cast<uint8_t>(16 * 15 + channel), dataLength, eventData);
    default:
        // Kinds 10, 11 and 14 arrive here; countEvent has already failed the track on anything
        // else.
        return new (std::nothrow) MIDIChanDouble(time, kind, channel, data1, data2);
    }
}

double MIDITrack::Parse3() {
    double total = 0.0;
    for (int i = 0; hasEvent(i); ++i) {
        total += events[i]->time;
    }
    return total;
}

void MIDITrack::DecodeEvent() {
    decoded = false;
    const uint8_t* end = data + length;
    uint8_t* p = cursor;
    if (!DecodeVarLen(&p, end, delta) || p == end) {
        return;
    }
    // Without a status byte the last one still applies. After 00 90 3C 40, the bytes 00 3C 00 are
    // again kind 9 on channel 0, and velocity 0 then makes them kind 8.
    if ((*p & 0x80) != 0) {
        runningKind = *p >> 4;
        channel = *p & 0x0F;
        ++p;
    }
    kind = runningKind;
    if (kind == 15) {
        if (channel == 15) {
            if (p == end) {
                return;
            }
            data1 = *p++;
        }
        // The cast turns a negative length into a huge one, so it fails the bounds test.
        if (!DecodeVarLen(&p, end, dataLength) ||
            static_cast<unsigned>(dataLength) > static_cast<std::size_t>(end - p)) {
            return;
        }
        eventData = p;
        nextCursor = p + dataLength;
    } else if (kind == 12 || kind == 13) {
        if (end - p < 1) {
            return;
        }
        data1 = p[0];
        nextCursor = p + 1;
    } else {
        // Kind 0, meaning no status read yet, also takes this branch and is rejected by
        // countEvent.
        if (end - p < 2) {
            return;
        }
        data1 = p[0];
        data2 = p[1];
        nextCursor = p + 2;
        if (kind == 9 && data2 == 0) {
            kind = 8; // runningKind stays 9 for the bytes that follow
        }
    }
    decoded = true;
}

void MIDITrack::stepOver() {
    // The time must be taken first; tick becomes the base for the next delta.
    tick = eventTick();
    cursor = nextCursor;
    decoded = false;
}

// Clearing the running status makes the second pass decode exactly as the first did.
void MIDITrack::rewind() {
    ResetTrack();
    runningKind = 0;
}

void MIDITrack::ResetTrack() {
    cursor = data;
    tick = 0;
    decoded = false;
    playIndex = 0;
}

void MIDITrack::NextEventPlay() {
    ++playIndex;
}

MIDIEvent* MIDITrack::GetCurEvent() {
    return hasEvent(playIndex) ? events[playIndex] : nullptr;
}

bool MIDITrack::NextEvent() {
    if (!decoded) {
        return false;
    }
    stepOver();
    return GoodEvent();
}

bool MIDITrack::GoodEvent() {
    return cursor - data < length;
}

double MIDITrack::RealTime() {
    return hasEvent(playIndex) ? events[playIndex]->time : 1000000.0;
}

// Start with -1 to include channel 0, then pass each answer back in to visit the used channels in
// order.
int MIDITrack::NextChannel(int channel) {
    for (int c = 0; c < 16; ++c) {
        if (c > channel && channelUsed[c]) {
            return c;
        }
    }
    return -1;
}

// counts needs room for 128 entries; they are zeroed even when no events have been built.
void MIDITrack::UsedNotes(int channel, int* counts) {
    for (int note = 0; note < kNoteNumbers; ++note) {
        counts[note] = 0;
    }
    ResetTrack();
    // With five events, indexes 0 to 3 are examined.
    for (int i = 0; i + 1 < eventCount() && hasEvent(i); ++i) {
        if (!events[i]->IsNoteEv()) {
            continue;
        }
        const MIDINote* note = static_cast<const MIDINote*>(events[i]);
        // Data bytes are not checked when read, so a note number may lie beyond the counters.
        if (note->kind == 9 && note->channel == channel && note->note < kNoteNumbers) {
            ++counts[note->note];
        }
    }
}
