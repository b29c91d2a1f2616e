// Plain string helpers shared by the readers of struct text trees.
#pragma once

#include <cstddef>

// Blank means a byte from 1 to 32 here, taken as unsigned (so 128 to 255 never are).

// Cuts the trailing blanks in place and returns the first non-blank character of s.
char* trim(char* s);
// A copy (freed with free()) of s without its leading and trailing blanks.
char* trimdup(const char* s);
// Splits *cursor at its first character among delimiters, as strsep does.
char* local_strsep(char** cursor, const char* delimiters);
// Reports a failed condition on the console and returns; it never stops the program.
void XAssert_hard(bool condition, const char* expression, const char* file, int line);
// Overwrites n bytes with zeros in a way the compiler may not drop, for memory that
// held deciphered or decoded text before it is freed.
void secureZero(void* p, std::size_t n);
// Wipes a NUL-ended text up to its NUL, then frees it (a malloc block); null is allowed.
void wipeAndFreeText(char* text);
