// The host's console kept silent and empty, so that millions of inputs neither print
// nor pile up lines.
#pragma once

namespace fuzzsupport
{

// No echo to standard error; call once.
void quietConsole();
// Forgets the lines written so far; call after every input.
void clearConsole();

} // namespace fuzzsupport
