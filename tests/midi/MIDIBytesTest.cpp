/*
 * Checks byte swapping, variable-length quantities and text widening on small hand-made buffers.
 * One table of encodings and values drives both decoders, the cut-input check and the encoder, so
 * a new row is tried by all of them. The decoders and the encoder take the address of a cursor and
 * move it, which is why the tests compare the cursor as well as the value.
 */
#include "midi/MIDIBytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(MIDIBytes, EndianSwapsWorkInPlace) {
    unsigned char bytes[6] = {0x01, 0xE0, 0x4D, 0x54, 0x72, 0x6B};
    ChangeEndianShort(bytes);
    EXPECT_EQ(bytes[0], 0xE0);
    EXPECT_EQ(bytes[1], 0x01);
    ChangeEndianLong(bytes + 2);
    EXPECT_EQ(Bytes(bytes + 2, bytes + 6), (Bytes{0x6B, 0x72, 0x54, 0x4D}));
}

// Each byte carries seven bits, highest group first, and its top bit is set while more bytes
// follow: {0x81, 0x00} is 1 * 128 + 0 = 128.
struct Quantity {
    Bytes bytes;
    unsigned int value;
};

// The shortest encodings, as a writer produces them.
const Quantity kQuantities[] = {
    {{0x00}, 0},
    {{0x7F}, 127},
    {{0x81, 0x00}, 128},
    {{0xFF, 0x7F}, 16383},
    {{0x81, 0x80, 0x80, 0x00}, 2097152},
    {{0xFF, 0xFF, 0xFF, 0x7F}, 268435455},
};

TEST(MIDIBytes, DecodesQuantitiesAndStopsAfterTheirLastByte) {
    for (const Quantity& q : kQuantities) {
        Bytes bytes = q.bytes;
        bytes.push_back(0x55); // the next event's byte must stay unread
        unsigned char* cursor = bytes.data();
        EXPECT_EQ(DecodeVarLen(&cursor), static_cast<int>(q.value));
        EXPECT_EQ(cursor, bytes.data() + q.bytes.size());

        // The end now lies right behind the quantity, so one that fills its range exactly must
        // still decode. No row has the value -1, so a result that was not written shows up.
        cursor = bytes.data();
        int value = -1;
        EXPECT_TRUE(DecodeVarLen(&cursor, bytes.data() + q.bytes.size(), value));
        EXPECT_EQ(value, static_cast<int>(q.value));
        EXPECT_EQ(cursor, bytes.data() + q.bytes.size());
    }
}

TEST(MIDIBytes, LongQuantitiesKeepTheirLow32Bits) {
    // The first group, 15, moves up 28 bits to 0xF0000000, and the four groups of 0x7F fill the 28
    // bits below it.
    Bytes allOnes = {0x8F, 0xFF, 0xFF, 0xFF, 0x7F};
    unsigned char* cursor = allOnes.data();
    EXPECT_EQ(static_cast<unsigned int>(DecodeVarLen(&cursor)), 0xFFFFFFFFu);
    EXPECT_EQ(cursor, allOnes.data() + 5);

    // The leading group is shifted past bit 31 and drops out, while the 1 in the fifth byte moves
    // up seven bits and leaves 128. The cursor still passes all six bytes.
    Bytes carried = {0x90, 0x80, 0x80, 0x80, 0x81, 0x00}; // 2^32 * 16 + 128
    cursor = carried.data();
    EXPECT_EQ(DecodeVarLen(&cursor), 128);
    EXPECT_EQ(cursor, carried.data() + 6);
}

TEST(MIDIBytes, BoundedDecodeFailsWhenTheQuantityIsCut) {
    for (const Quantity& q : kQuantities) {
        // With nothing kept, the cursor equals the end from the start, so not even a first byte
        // may be read.
        for (std::size_t kept = 0; kept < q.bytes.size(); ++kept) {
            Bytes bytes(q.bytes.begin(), q.bytes.begin() + kept);
            unsigned char* start = bytes.data();
            unsigned char* cursor = start;
            int value = -1;
            EXPECT_FALSE(DecodeVarLen(&cursor, start + kept, value)) << q.value << " cut to " << kept;
            // A failed decode leaves both the cursor and the value as they were.
            EXPECT_EQ(cursor, start);
            EXPECT_EQ(value, -1);
        }
    }
}

TEST(MIDIBytes, EncodesTheShortestFormOfTheLow28Bits) {
    for (const Quantity& q : kQuantities) {
        unsigned char bytes[8] = {};
        unsigned char* cursor = bytes;
        EncodeVarLen(&cursor, q.value);
        EXPECT_EQ(Bytes(bytes, cursor), q.bytes) << q.value;
    }
    unsigned char bytes[8] = {};
    unsigned char* cursor = bytes;
    // Bit 28 is lost and 0x81 remains, which is 129 = 1 * 128 + 1 and so encodes as 81 01.
    EncodeVarLen(&cursor, 0x10000081u);
    EXPECT_EQ(Bytes(bytes, cursor), (Bytes{0x81, 0x01}));
}

TEST(MIDIBytes, MakeTCHARWidensEachByteAndEndsWithZero) {
    // 0xE9 must become U+00E9; widened as a signed char it would turn into U+FFE9.
    unsigned char text[] = {'R', 'i', 'f', 'f', 0xE9, 0};
    char16_t* wide = MakeTCHAR(text);
    EXPECT_EQ(wide, staticbuff);
    EXPECT_EQ(std::u16string(wide), u"Riff\u00E9");
}

TEST(MIDIBytes, MakeTCHARCutsTextsThatDoNotFit) {
    // The text has to be longer than kStaticBuffUnits - 1 to reach the cut; one unit is kept for
    // the closing zero.
    std::string text(3000, 'x');
    char16_t* wide = MakeTCHAR(reinterpret_cast<unsigned char*>(text.data()));
    EXPECT_EQ(std::u16string(wide), std::u16string(kStaticBuffUnits - 1, u'x'));
}

} // namespace
