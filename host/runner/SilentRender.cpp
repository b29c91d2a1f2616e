#include "SilentRender.h"

#include <cstdio>

#include "OpenConnections.h"
#include "host/runtime.h"

void SilentRender::add(const float* samples, long n)
{
    frames_ += n;
    for (long i = 0; i < n && !sounded_; ++i)
        sounded_ = samples[i] != 0.0f;
}

bool SilentRender::report(const std::map<t_object*, std::string>& ids) const
{
    if (frames_ == 0 || sounded_)
        return false;
    std::fprintf(stderr, "hostrun: the render is silent\n");
    const std::vector<host::IdleSignalObject> idle = host::idle_signal_objects();
    for (const host::SilentSignalObject& s : host::silent_signal_objects())
    {
        std::string why;
        for (const host::IdleSignalObject& i : idle)
            if (i.object == s.object)
                why = host::open_ports_text(i) + " not connected";
        if (!s.why.empty())
            why += (why.empty() ? "" : ", ") + s.why;
        std::fprintf(stderr, "hostrun: %s stayed silent%s%s\n",
                     object_name(s.object, s.class_name, ids).c_str(), why.empty() ? "" : ": ",
                     why.c_str());
    }
    return true;
}
