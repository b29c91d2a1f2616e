// What a host says of an object when signal processing starts, after its name.
#include "internal.h"

namespace
{

std::string ports(const char* kind, const std::vector<int>& numbers)
{
    std::string text = kind;
    if (numbers.size() > 1)
        text += "s";
    for (std::size_t i = 0; i < numbers.size(); ++i)
    {
        text += i == 0 ? " " : i + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

} // namespace

namespace host
{

std::string open_ports_text(const IdleSignalObject& idle)
{
    std::string text;
    if (!idle.open_inlets.empty())
        text = ports("inlet", idle.open_inlets);
    if (!idle.open_inlets.empty() && !idle.open_outlets.empty())
        text += " and ";
    if (!idle.open_outlets.empty())
        text += ports("outlet", idle.open_outlets);
    const bool one = idle.open_inlets.size() + idle.open_outlets.size() == 1;
    return text + (one ? " is" : " are");
}

std::string idle_text(const IdleSignalObject& idle)
{
    return open_ports_text(idle) + " not connected: it plays nothing";
}

std::string status_text(int outlet)
{
    return "outlet " + std::to_string(outlet) + " is its status, not sound";
}

} // namespace host
