// The host's console kept silent and empty, so that millions of inputs neither print
// nor pile up lines.
#pragma once

#include <cstdio>

namespace fuzzsupport
{

// No echo to standard error; call once.
void quietConsole();
// Forgets the lines written so far; call after every input.
void clearConsole();
// What the code under test writes to standard error or std::cerr (its diagnostics of
// refused input), or to standard output (print boxes, the store's error lines), is
// dropped; call once.
void quietStandardError();
void quietStandardOutput();
// Where a broken promise is told: standard error as the process began.
std::FILE* findings();

} // namespace fuzzsupport
