#include "PrintPatch.h"

#include "host/runtime.h"

void print_patch(std::FILE* out)
{
    std::fputs(host::patcher_text(host::root_patcher()).c_str(), out);
    std::fflush(out);
}
