// Instruction counts by callgrind (valgrind's tool), figures that a busy machine does
// not move: a program run under it with collection off at the start counts the code
// between two toggles, and reads the count back from the dump that follows them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench
{

// Whether this program runs under valgrind.
bool underValgrind();
// Whether valgrind can be run here.
bool valgrindRuns();
// The prefix of this program's callgrind dumps (its --callgrind-out-file), given by
// the program that started it under callgrind.
void setDumpPrefix(const std::string& prefix);
// The instructions work executes; NaN unless this program runs under callgrind with
// collection off at the start and its dump prefix set.
double instructionsOf(const std::function<void()>& work);
// Adds the instructions work executes to those collected since the last take; and
// takes them (NaN as above): one dump for many pieces of work.
void collectInstructionsOf(const std::function<void()>& work);
double takeInstructions();
// args run under callgrind collecting from the start, its count left in outFile.
std::vector<std::string> underCallgrind(const std::vector<std::string>& args,
                                        const std::string& outFile);
// The instructions a callgrind output file counts; NaN when it cannot be read.
double instructionsIn(const std::string& outFile);

} // namespace bench
