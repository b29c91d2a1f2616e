// Messages of every kind to one object of the plug-in class PLUGIN_CLASS while it
// plays, its first PLUGIN_SIGNAL_OUTLETS outlets connected and its first
// PLUGIN_SIGNAL_INLETS inlets fed; see support/MessageFuzzer.h for the form of an input.
#include "support/MessageFuzzer.h"
#include "support/RecordedMachine.h"

#ifndef PLUGIN_SIGNAL_INLETS
#define PLUGIN_SIGNAL_INLETS 0
#endif
#ifndef PLUGIN_BUNDLES_DIR
#define PLUGIN_BUNDLES_DIR FUZZ_BUNDLES_DIR
#endif

namespace
{
fuzzsupport::MessageFuzzer* fuzzer;
}

// The plug-in is loaded before the first input, so that its code counts for coverage
// from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef PLUGIN_RECORDED_MACHINE
    fuzzsupport::answerFromRecordedMachine();
#endif
    fuzzer = new fuzzsupport::MessageFuzzer(PLUGIN_CLASS, PLUGIN_SIGNAL_OUTLETS,
                                            PLUGIN_SIGNAL_INLETS, PLUGIN_BUNDLES_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzer->run(data, size);
    return 0;
}
