// A drone, vd~ or vds~, loaded from its bundle with its four signal outlets probed and
// string 0 playing a sound (plucked every 20 ms on vd~), as a patch drives it.
#pragma once

#include <string>
#include <vector>

#include "host/runtime.h"

class DroneBox
{
public:
    static const long kN = 64;

    DroneBox(const std::string& className, const std::string& sound)
    {
        host::add_bundle_path(VINDRASOL_BUNDLES_DIR);
        x = host::new_object(className);
        for (int j = 0; j < 4; ++j)
            host::probe_outlet(x, j);
        send("sffs", {host::long_atom(0), host::sym_atom(sound.c_str())});
        send("oofs", {host::long_atom(0), host::long_atom(1)});
        if (className == "vd~")
            send("nlfs", {host::long_atom(0), host::long_atom(20)});
    }
    ~DroneBox() { host::free_object(x); }
    DroneBox(const DroneBox&) = delete;
    DroneBox& operator=(const DroneBox&) = delete;

    void send(const std::string& selector, const std::vector<t_atom>& args = {})
    {
        host::send(x, selector, args);
    }
    // The last vector of the four signal outlets, one after another.
    std::vector<float> outlets() const
    {
        std::vector<float> all;
        for (int j = 0; j < 4; ++j)
        {
            const float* v = host::outlet_vector(x, j);
            all.insert(all.end(), v, v + kN);
        }
        return all;
    }
    // Whether outlet 0, which carries the mix on both drones, holds a sound.
    bool sounds() const
    {
        const float* v = host::outlet_vector(x, 0);
        for (long i = 0; i < kN; ++i)
            if (v[i] != 0.0f)
                return true;
        return false;
    }

    t_object* x;
};
