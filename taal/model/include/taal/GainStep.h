// The gain of a gain step x written after "/" in taal definitions: 2^(x/6).
#pragma once

// In single precision; 1.0 for a step of 0 and for a step whose gain would not be
// finite or would pass the bound of every level, 1000 (so that no infinity or NaN ever
// reaches the mix, whatever the levels the messages set).
float gainOfStep(float step);

// The step text converted as the C library converts a float in the "C" locale
// (leading blanks skipped, trailing characters ignored, no number read as 0).
float gainOfStepText(const char* text);
