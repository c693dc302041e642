/*
 * Lists the parameters in host index order and fills a new program record from their defaults by
 * way of each row's slot, which differs from the index for Gain (index 7, slot 4) and so for
 * Attack, Lo FQ and Hi FQ (indices 4 to 6, slots 5 to 7).
 */
#include "plugin/SkarvoldeGuitarProgram.h"

#include <cstring>

// clang-format off
const ParameterInfo kParameters[kParameterCount] = {
    {"Release",  "s", 0,  0.42f, false},
    {"Low",      "%", 1,  1.0f,  false},
    {"Mid",      "%", 2,  0.85f, false},
    {"High",     "%", 3,  1.0f,  false},
    {"Attack",   "e", 5,  0.08f, false},
    {"Lo FQ",    "e", 6,  0.22f, false},
    {"Hi FQ",    "e", 7,  0.2f,  false},
    {"Gain",     "%", 4,  0.0f,  false},
    {"Strum",    "%", 8,  0.15f, false},
    {"Portam.",  "%", 9,  0.35f, false},
    {"Thirds",   "e", 10, 0.0f,  true},
    {"Hammer",   "e", 11, 0.0f,  true},
    {"Portam.",  "e", 12, 0.0f,  true},
    {"Human.",   "%", 13, 0.1f,  false},
    {"",         "%", 14, 0.1f,  false}, // Room has no name of its own
    {"Dynamics", "%", 15, 0.4f,  false},
};
// clang-format on

SkarvoldeGuitarProgram::SkarvoldeGuitarProgram() {
    for (const ParameterInfo& parameter : kParameters) {
        // The flag picks the union member, since an integer's bits read as a float give another
        // number.
        if (parameter.whole) {
            values[parameter.slot].whole = static_cast<int32_t>(parameter.defaultValue);
        } else {
            values[parameter.slot].real = parameter.defaultValue;
        }
    }
    std::memset(name, 0, sizeof name);
}
