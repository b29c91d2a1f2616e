// What a fuzz target demands of the code beyond the sanitizers' checks: a broken
// promise stops the run as a finding, with the promise named.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "Console.h"

#define FUZZ_CHECK(condition)                                                                      \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            std::fprintf(fuzzsupport::findings(), "%s:%d: broken promise: %s\n", __FILE__,         \
                         __LINE__, #condition);                                                    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
