#include "sounds/SpcmiWriter.h"

#include <cstdio>

namespace sounds
{

bool writeSpcmi(const std::string& path, const std::string& name, float rate,
                const std::vector<float>& left, const std::vector<float>& right)
{
    const bool stereo = !right.empty();
    if (stereo && right.size() != left.size())
        return false;
    char header[300];
    // The header names its own length: format it until that length settles.
    int start = 0, length = -1;
    while (length != start)
    {
        start = length < 0 ? 0 : length;
        length = std::snprintf(
            header, sizeof header, "ver=1,ch=%d,bps=4,sr=%g,frames=%zu,dataStart=%d,name=%s\n",
            stereo ? 2 : 1, static_cast<double>(rate), left.size(), start, name.c_str());
        if (length < 0 || length >= static_cast<int>(sizeof header))
            return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(header, 1, static_cast<std::size_t>(start), f) ==
              static_cast<std::size_t>(start);
    if (!stereo)
        ok = ok && std::fwrite(left.data(), sizeof(float), left.size(), f) == left.size();
    else
        for (std::size_t i = 0; ok && i < left.size(); ++i)
        {
            const float frame[2] = {left[i], right[i]};
            ok = std::fwrite(frame, sizeof(float), 2, f) == 2;
        }
    return std::fclose(f) == 0 && ok;
}

} // namespace sounds
