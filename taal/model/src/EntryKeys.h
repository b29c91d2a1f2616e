// Keys of the definition entries, each the first child of its name in the entry.
#pragma once

#include <vector>

class _fdvs;

// A text key; a key written without a value reads as "".
bool readTextKey(const _fdvs& entry, const char* key, const char** out);
// An integer key; a real is not an integer.
bool readIntegerKey(const _fdvs& entry, const char* key, long* out);
// An integer or real key.
bool readNumberKey(const _fdvs& entry, const char* key, float* out);
// An optional integer key: its value, else fallback (also for another kind).
long optionalInteger(const _fdvs& entry, const char* key, long fallback);
// An optional text key: its text, else "".
const char* optionalText(const _fdvs& entry, const char* key);

// The children of block named name that are blocks, from the last to the first in
// the text (the visiting order of the definitions), or in text order.
std::vector<const _fdvs*> entriesLastFirst(const _fdvs* block, const char* name);
std::vector<const _fdvs*> entriesInTextOrder(const _fdvs* block, const char* name);
