#include "OutOfMemory.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <new>

namespace
{

const char kLine[] = "hostrun: not enough memory to go on\n";

// Reached on any thread, with memory gone: nothing here allocates.
[[noreturn]] void on_terminate()
{
    if (std::exception_ptr e = std::current_exception())
    {
        try
        {
            std::rethrow_exception(e);
        }
        catch (const std::bad_alloc&)
        {
            report_out_of_memory();
            ::_exit(1);
        }
        catch (...)
        {
        }
    }
    std::abort();
}

} // namespace

void report_out_of_memory()
{
    ssize_t ignored = ::write(2, kLine, sizeof kLine - 1);
    (void)ignored;
}

void end_politely_when_memory_runs_out()
{
    std::set_terminate(on_terminate);
}
