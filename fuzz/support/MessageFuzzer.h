// One plug-in object in a running patch, kept for every input: each line of an input
// is a message delivered as a patch would deliver it, and one vector is rendered after
// each (up to a bound of samples per input), so that messages arrive between vectors
// as they do while a patch plays.
//
// A blank line only renders its vector. Lines beginning with "~" steer the host:
//   ~dsp R N    restarts signal processing at the R-th rate and the N-th vector size
//               of the tables in MessageFuzzer.cpp (both taken modulo the table)
//   ~mute 1|0   mutes or unmutes the object
// The words nan, inf and -inf are float arguments, as a patch's arithmetic can make
// them. A word @NAME is the path of the file NAME in the fuzzer's own folder of
// sounds; a line with any other symbol holding "/" is left out, so that the object
// reads no file elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/atoms.h"
#include "host/objects.h"
#include <testsupport/TempFolder.h>

namespace fuzzsupport
{

class MessageFuzzer
{
public:
    // Writes the sounds, makes the object from its bundle with its first signalOutlets
    // outlets connected and starts signal processing.
    MessageFuzzer(const std::string& className, int signalOutlets);

    void run(const uint8_t* data, std::size_t size);

private:
    void deliver(const std::vector<std::string>& words);
    void steer(const std::vector<std::string>& words);

    const testsupport::TempFolder sounds_;
    t_object* object_;
};

} // namespace fuzzsupport
