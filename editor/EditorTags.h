#pragma once

#include <cstdint>

// Tags of the editor's controls and the indices of its status texts, shared with the instrument.
// The sixteen parameters 0 to 15 are their own tags.
constexpr int32_t kTagPatternList = 44;
constexpr int32_t kTagMemory = 100;
constexpr int32_t kTagSoloMode = 101;
constexpr int32_t kTagFret = 102;
constexpr int32_t kTagArticulation = 103;
constexpr int32_t kTagRootString = 104;
constexpr int32_t kTagPlay = 106;
constexpr int32_t kTagDragBox = 107;
constexpr int32_t kTagRock = 108;
constexpr int32_t kTagMetal = 109;
constexpr int32_t kTagPop = 110;
constexpr int32_t kTagMelody = 111;
constexpr int32_t kTagAbout = 200;

// Bitmap resources by id.
constexpr int32_t kBitmapKnobHandle = 4;
constexpr int32_t kBitmapBigKnobHandle = 5;
constexpr int32_t kBitmapSwitch = 6;
constexpr int32_t kBitmapAbout = 7;
constexpr int32_t kBitmapSliderHandle = 8;
constexpr int32_t kBitmapBackground = 9;
constexpr int32_t kBitmapSmallKnobHandle = 10;
constexpr int32_t kBitmapPlay = 11;
constexpr int32_t kBitmapCheck = 12;
