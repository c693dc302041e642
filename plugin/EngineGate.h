#pragma once

#include "common/UseGate.h"

// Keeps the audio thread's use of the engine apart from an engine rebuild on another thread: a
// block that finds the gate closed renders silence instead.
using EngineGate = UseGate;
using EngineUse = GateUse;
