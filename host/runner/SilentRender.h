// A render whose every output sample was zero: the runner says so, with the objects
// that stayed silent and, where they say, why.
#pragma once

#include <map>
#include <string>

struct t_object;

class SilentRender
{
public:
    // A vector of one output channel.
    void add(const float* samples, long n);

    // After a render of at least one frame that played only zeros: "hostrun: the
    // render is silent", then "hostrun: NAME stayed silent[: WHY]" for each signal
    // object that did, named by class and patch id; true then.
    bool report(const std::map<t_object*, std::string>& ids) const;

private:
    long long frames_ = 0;
    bool sounded_ = false;
};
