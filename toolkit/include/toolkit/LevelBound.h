// The one bound of every level, gain and fader a message sets: 1000 (+60 dB). A drone's
// five strings at the bound under a general level and a speaker gain at the bound, then
// a panner's gain and a mixer's track and master faders at the bound, make at most
// about 5e18 times a full-scale sample: far inside a float, so no product of levels
// the messages allow can overflow.
#pragma once

constexpr double kLevelBound = 1000.0;

// A level from -1000 to 1000. NaN or an infinity gives "OBJECT: MESSAGE: level V is
// not a finite number", any other value beyond the bound "OBJECT: MESSAGE: level V is
// outside -1000 to 1000"; the caller keeps the old level.
bool levelWithinBound(const char* object, const char* message, double level);

// A gain of at most 1000 (NaN and gains below 0 are silence to the callers). An
// infinity gives "OBJECT: MESSAGE: gain V is not a finite number", any other value
// above the bound "OBJECT: MESSAGE: gain V is above 1000".
bool gainWithinBound(const char* object, const char* message, double gain);
