// One plug-in object in a running patch, kept for every input: each line of an input
// is a message delivered as a patch would deliver it, and one vector is rendered after
// each (up to a bound of samples per input), so that messages arrive between vectors
// as they do while a patch plays.
//
// A blank line only renders its vector, up to a higher bound. Lines beginning with "~" steer the
// host:
//   ~dsp R N    restarts signal processing at the R-th rate and the N-th vector size
//               of the tables in MessageFuzzer.cpp (both taken modulo the table)
//   ~mute 1|0   mutes or unmutes the object
//   ~in K V     feeds signal inlet K (modulo the inlets) with the constant V, for
//               this input
//   ~new ARG... makes the object afresh, with these creation arguments when it takes
//               them, in a patcher of its own (the old one goes with all it held)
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
    // Writes the sounds, makes the object from its bundle in the folder bundles with
    // its first signalOutlets outlets connected and its first signalInlets inlets fed
    // with a tone, and starts signal processing.
    MessageFuzzer(const std::string& className, int signalOutlets, int signalInlets,
                  const std::string& bundles);

    void run(const uint8_t* data, std::size_t size);

private:
    void deliver(const std::vector<std::string>& words);
    void steer(const std::vector<std::string>& words);
    void make(const std::vector<std::string>& arguments);
    void feedTone();
    // The words as atoms; false when one holds a "/".
    bool atoms(const std::vector<std::string>& words, std::vector<t_atom>& out) const;

    const testsupport::TempFolder sounds_;
    const std::string className_;
    const int signalOutlets_;
    const int signalInlets_;
    t_object* patcher_ = nullptr;
    t_object* object_ = nullptr;
    bool fed_ = false; // an inlet was fed by "~in" in this input
};

} // namespace fuzzsupport
