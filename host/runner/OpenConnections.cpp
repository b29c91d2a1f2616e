#include "OpenConnections.h"

#include <cstdio>

#include "host/runtime.h"

std::string object_name(t_object* x, const std::string& class_name,
                        const std::map<t_object*, std::string>& ids)
{
    const auto id = ids.find(x);
    return id != ids.end() ? class_name + " " + id->second : class_name;
}

void report_open_connections(const std::map<t_object*, std::string>& ids)
{
    for (const host::IdleSignalObject& idle : host::idle_signal_objects())
        std::fprintf(stderr, "hostrun: %s: %s\n",
                     object_name(idle.object, idle.class_name, ids).c_str(),
                     host::idle_text(idle).c_str());
}

void report_status_into_dacs(const std::map<t_object*, std::string>& ids)
{
    for (const host::StatusIntoDac& s : host::status_outlets_into_dacs())
        std::fprintf(stderr, "hostrun: %s: %s\n", object_name(s.object, s.class_name, ids).c_str(),
                     host::status_text(s.outlet).c_str());
}
