#include "Console.h"

#include "host/runtime.h"

namespace fuzzsupport
{

void quietConsole()
{
    host::set_console_echo({});
}

void clearConsole()
{
    host::console_clear();
}

} // namespace fuzzsupport
