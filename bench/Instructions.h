// Instruction counts by callgrind (valgrind's tool), figures that a busy machine does
// not move. A benchmark program runs itself once more as a counting run: under
// callgrind with collection off at the start, it counts the code between two toggles
// and reads the count back from the dump that follows them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench
{

// Whether this program runs under valgrind.
bool underValgrind();
// The folder of the counting run this program is (VINDRASOL_COUNT_INTO), where its
// dumps go and it leaves its results; empty when it is none.
std::string countingFolder();
// The instructions work executes; NaN outside a counting run.
double instructionsOf(const std::function<void()>& work);
// Adds the instructions work executes to those collected since the last take; and
// takes them (NaN outside a counting run): one dump for many pieces of work.
void collectInstructionsOf(const std::function<void()>& work);
double takeInstructions();
// Runs program with args as a counting run, in a folder of its own that read gets
// once the run has ended, before it is removed. False, with read not called, when
// valgrind cannot run here or the run fails.
bool runCounting(const std::string& program, const std::vector<std::string>& args,
                 const std::function<void(const std::string& folder)>& read);
// args run under callgrind collecting from the start, its count left in outFile.
std::vector<std::string> underCallgrind(const std::vector<std::string>& args,
                                        const std::string& outFile);
// The instructions a callgrind output file counts; NaN when it cannot be read.
double instructionsIn(const std::string& outFile);
// The path of this program's executable.
std::string thisProgram();

} // namespace bench
