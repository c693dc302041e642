#pragma once

// Byte helpers of the Standard MIDI File reader: big-endian words and variable-length quantities.

// Swaps the two bytes at p in place.
void ChangeEndianShort(void* p);
// Reverses the four bytes at p in place.
void ChangeEndianLong(void* p);

// Reads the variable-length quantity at *cursor and leaves *cursor just after its last byte.
// The quantity may have any number of bytes; bits beyond the 32 of the result are lost.
int DecodeVarLen(unsigned char** cursor);
// The same, reading nothing at or past end: answers false, and leaves *cursor where it was, when
// the quantity's last byte (the first with bit 7 clear) does not come before end.
bool DecodeVarLen(unsigned char** cursor, const unsigned char* end, int& value);

// Writes the low 28 bits of value as a quantity of 1 to 4 bytes at *cursor and advances it.
void EncodeVarLen(unsigned char** cursor, unsigned int value);

// Room for 1023 widened characters and the closing zero.
inline constexpr int kStaticBuffUnits = 1024;
extern char16_t staticbuff[kStaticBuffUnits];

// Widens a zero-terminated 8-bit text into staticbuff, one 16-bit unit per byte, and answers
// staticbuff. A text of 1024 characters or more is cut after 1023.
char16_t* MakeTCHAR(unsigned char* text);
