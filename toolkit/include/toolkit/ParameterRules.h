// The value rules that every generator's parameters share: float values to integers
// (with the toolkit's saturating conversions), the display texts, and the version text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/Saturating.h"

// The value-to-integer rule: truncation, except that a value within 0.1 of the next
// integer away from zero reaches it (2.95 gives 3, 2.5 gives 2, -2.95 gives -3).
// Saturates as truncateToInt32 does.
long parameterToInt(float value);

// Display texts, written with snprintf into text of size bytes (64 is always enough).
// "%d" of value.
void displayInteger(char* text, size_t size, long value);
// "%0.2f" of a linear value.
void displayLinear(char* text, size_t size, float value);
// A level in decibels, 6 dB per doubling: "%0.2f" of log10(level) x 19.931568 in
// single precision; a level of 0 or below (or NaN) is minus infinity, "-inf".
void displayDecibels(char* text, size_t size, float level);
// "ON" or "OFF".
void displaySwitch(char* text, size_t size, bool on);
// The empty text.
void displayNothing(char* text, size_t size);

// "%d.%d.%d" of an engine version: above 65,536 the bytes (v >> 16, (v >> 8) & 255,
// v & 255), otherwise the decimal digits (v / 1000, (v % 1000) / 100, (v % 100) / 10).
void formatVersionText(char* text, size_t size, long version);
