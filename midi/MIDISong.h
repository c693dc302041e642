#pragma once

class MIDITrack;
class MIDINoteGame;

// A Standard MIDI File of format 0 or 1, parsed into tracks of timed events.
class MIDISong {
public:
    MIDISong() = default;
    ~MIDISong();
    MIDISong(const MIDISong&) = delete;
    MIDISong& operator=(const MIDISong&) = delete;

    // Parses the file image of `length` bytes: 1 when the header and every track parse, else 0.
    // Chunks of other types are skipped; only "MTrk" chunks are tracks. The header words and track
    // chunk lengths are turned into host order inside the image, so an image is parsed once;
    // nothing is read past image + length, and the image is not referenced after the call. A
    // header that declares more tracks than the image has room for fails with the song empty. A
    // failed song keeps the tracks it created, without events, and is not to be played.
    // Memory comes from new(std::nothrow): a chunk copy that cannot be had fails its track, and
    // any other allocation that fails leaves the song empty.
    int Parse(unsigned char* image, int length);
    // Deletes every track; the song is empty again.
    void Clear();
    // Rewinds every track for playing.
    void Reset();
    // The seconds that a tick count lasts at the song's division and tempo.
    double TempoTime(long ticks);
    // Extracts nothing: there is no note game to fill.
    void ExtractNotes(MIDINoteGame** notes, int& noteCount, unsigned char* image, double& duration);

    int trackCount = 0;
    int division = 0;
    int tempo = 120;
    int format = 0;
    MIDITrack** tracks = nullptr;
    bool valid = false;
    int longestMeta = 0;
};
