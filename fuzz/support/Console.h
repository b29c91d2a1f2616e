// The host's console kept silent and empty, so that millions of inputs neither print
// nor pile up lines.
#pragma once

namespace fuzzsupport
{

// No echo to standard error; call once.
void quietConsole();
// Forgets the lines written so far; call after every input.
void clearConsole();
// What the code under test writes to std::cerr, or to standard output (print boxes, the
// store's error lines), is dropped; call once.
void quietStandardError();
void quietStandardOutput();

} // namespace fuzzsupport
