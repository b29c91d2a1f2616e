// Any text as the plaintext of a stored patch: parsed and built, as tolvexbox builds
// it, into a fresh patcher of the host that holds an inert tolvexbox, then shown as
// text and freed with all it holds. The boxes are the host's own (and tolvexbox);
// no plug-in bundle is found, so boxes of other classes stay without objects.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/runtime.h"
#include "patchloader/PatchBuilder.h"
#include "structtext/_strd.h"
#include "support/Check.h"
#include "support/Console.h"
#include "tolvexbox.h"

namespace
{

// Swallows the syntax errors, which the reader writes to standard error.
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStandardError();
    // What print boxes print goes to standard output.
    fuzzsupport::quietStandardOutput();
    fuzzsupport::quietConsole();
    FUZZ_CHECK(host::load_module("tolvexbox", tolvexbox_setup));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    t_object* patcher = host::new_object("patcher");
    FUZZ_CHECK(patcher != nullptr);
    t_object* owner = host::new_object("tolvexbox", {}, patcher);
    FUZZ_CHECK(owner != nullptr && getPatcher(owner) == patcher);
    dMp(owner, new _strd(data, static_cast<int>(size)));
    const std::string text = host::patcher_text(patcher);
    FUZZ_CHECK(text.compare(0, 8, "patcher\n") == 0);
    host::free_object(patcher);
    host::run_scheduler();
    host::outlet_log_clear();
    fuzzsupport::clearConsole();
    return 0;
}
