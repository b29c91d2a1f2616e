// What the runner and the patch write to standard output (print lines, --taals,
// --print-patch, --help): a write that fails is kept with its reason, so that the run
// ends with it instead of losing the text without a word.
#pragma once

#include <string>

// From here on stdout writes through a stream that keeps the reason of the first
// write that failed, from any thread. Standard input, output and error closed when
// the runner starts are held by descriptors that take no writes, so that no file
// opened later takes their place and a print to a closed output fails.
void watch_standard_output();

// Flushes standard output; false, with "cannot write standard output: REASON" in
// problem, when anything written to it was lost.
bool standard_output_written(std::string& problem);
