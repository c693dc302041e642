// The demo riff patterns that the main job puts into the pattern folder: each one parses, belongs
// to the category its name gives, and ends its last note event on a bar line, so that it starts
// over in time when the riff player loops it.
#include "editor/PatternFolder.h"
#include "midi/MIDIEvent.h"
#include "midi/MIDISong.h"
#include "midi/MIDITrack.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kBarTicks = 4 * 960.0;

std::filesystem::path riffFolder() {
    std::string path = SKARVOLDE_DEMO_RIFF_DIR;
#ifdef _WIN32
    path = "Z:" + path; // wine maps the Unix root to drive Z
#endif
    return path;
}

// The one category that hides the name when it alone is switched off, or "" for none or several.
std::string categoryOf(const std::string& name) {
    const struct {
        const char* name;
        int32_t PatternFilters::*filter;
    } categories[] = {{"rock", &PatternFilters::rock},
                      {"metal", &PatternFilters::metal},
                      {"pop", &PatternFilters::pop},
                      {"melody", &PatternFilters::melody}};
    std::string found;
    for (const auto& category : categories) {
        PatternFilters filters{1, 1, 1, 1};
        filters.*category.filter = 0;
        if (!patternListed(name.c_str(), filters)) {
            found = found.empty() ? category.name : "several";
        }
    }
    return found == "several" ? "" : found;
}

} // namespace

TEST(DemoRiffs, EveryCategoryHasTwoPatternsThatLoopOnABar) {
    std::map<std::string, int> perCategory;
    for (const auto& entry : std::filesystem::directory_iterator(riffFolder())) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string category = categoryOf(name);
        EXPECT_NE(category, "");
        ++perCategory[category];

        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> image{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        MIDISong song;
        ASSERT_EQ(song.Parse(image.data(), static_cast<int>(image.size())), 1);
        ASSERT_EQ(song.trackCount, 1);
        song.Reset();
        MIDITrack& track = *song.tracks[0];
        const int count = track.otherCount + track.noteCount;
        ASSERT_GT(track.noteCount, 0);
        double lastNote = 0.0;
        for (int i = 0; i < count; ++i) {
            const MIDIEvent* event = track.events[i];
            if (event->IsNoteEv()) {
                lastNote = event->time;
            } else if (event->kind == 11 && event->Channel() != 255) {
                const int controller = static_cast<const MIDIChanDouble*>(event)->data1;
                EXPECT_TRUE(controller >= 1 && controller <= 6) << "the player sends controllers 1 to 6 only";
            }
        }
        EXPECT_EQ(track.events[count - 1]->kind, 0x2F) << "ends with End of Track";
        EXPECT_GT(lastNote, 0.0);
        EXPECT_EQ(std::fmod(lastNote, kBarTicks), 0.0) << "the last note event ends a bar";
    }
    EXPECT_EQ(perCategory,
              (std::map<std::string, int>{{"melody", 2}, {"metal", 2}, {"pop", 2}, {"rock", 2}}));
}
