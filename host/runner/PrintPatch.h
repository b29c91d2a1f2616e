// hostrun --print-patch: what the patch holds once it is built, boxes made by its
// objects (a stored patch's boxes and connections) included.
#pragma once

#include <cstdio>

// Writes the root patcher as host::patcher_text gives it.
void print_patch(std::FILE* out);
