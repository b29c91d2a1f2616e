// Releasing memory that held key material, decoded arguments or plaintext: it is
// overwritten with zeros first, in a way the compiler may not drop.
#pragma once

#include <cstddef>

class _strd;

// Wipes the bytes of s, then deletes it; null is allowed.
void wipeAndDelete(_strd* s);
// Wipes n bytes at p, then frees it (a malloc block); null is allowed.
void wipeAndFree(void* p, std::size_t n);
