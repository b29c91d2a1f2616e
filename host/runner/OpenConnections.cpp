#include "OpenConnections.h"

#include <cstdio>
#include <vector>

#include "host/runtime.h"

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

std::string open_ports_text(const std::vector<int>& inlets, const std::vector<int>& outlets)
{
    std::string text;
    if (!inlets.empty())
        text = ports("inlet", inlets);
    if (!inlets.empty() && !outlets.empty())
        text += " and ";
    if (!outlets.empty())
        text += ports("outlet", outlets);
    const bool one = inlets.size() + outlets.size() == 1;
    return text + (one ? " is" : " are");
}

std::string object_name(t_object* x, const std::string& class_name,
                        const std::map<t_object*, std::string>& ids)
{
    const auto id = ids.find(x);
    return id == ids.end() ? class_name : class_name + " " + id->second;
}

void report_open_connections(const std::map<t_object*, std::string>& ids)
{
    for (const host::IdleSignalObject& idle : host::idle_signal_objects())
        std::fprintf(stderr, "hostrun: %s: %s not connected: it plays nothing\n",
                     object_name(idle.object, idle.class_name, ids).c_str(),
                     open_ports_text(idle.open_inlets, idle.open_outlets).c_str());
}
