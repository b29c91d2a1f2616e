// Fixture sounds of the shruti tests: small float SPCMI files in a temporary folder,
// removed with it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace shrutitest
{

class SoundFolder
{
public:
    SoundFolder()
    {
        char pattern[] = "/tmp/shruti-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        folder_ = made != nullptr ? made : "/tmp";
    }
    ~SoundFolder()
    {
        for (auto it = paths_.rbegin(); it != paths_.rend(); ++it)
            std::remove(it->c_str());
        rmdir(folder_.c_str());
    }
    SoundFolder(const SoundFolder&) = delete;
    SoundFolder& operator=(const SoundFolder&) = delete;

    const std::string& path() const { return folder_; }

    // A sub-folder (removed with the folder); returns its path.
    std::string folder(const std::string& relative)
    {
        const std::string p = folder_ + "/" + relative;
        EXPECT_EQ(mkdir(p.c_str(), 0700), 0);
        paths_.push_back(p);
        return p;
    }

    // Writes relative (ending in ".spcmi") with one or two channels of float samples.
    std::string write(const std::string& relative, const std::vector<float>& left,
                      const std::vector<float>& right = {}, float rate = 44100.0f)
    {
        const std::string p = folder_ + "/" + relative;
        const int channels = right.empty() ? 1 : 2;
        char header[200];
        // The header names its own length: format it until the length settles.
        int start = 0, length = -1;
        while (length != start)
        {
            start = length < 0 ? 0 : length;
            length = std::snprintf(header, sizeof header,
                                   "ver=1,ch=%d,bps=4,sr=%g,frames=%zu,dataStart=%d,name=fixture\n",
                                   channels, static_cast<double>(rate), left.size(), start);
        }
        std::FILE* f = std::fopen(p.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f == nullptr)
            return p;
        std::fwrite(header, 1, static_cast<size_t>(start), f);
        for (size_t i = 0; i < left.size(); ++i)
        {
            std::fwrite(&left[i], sizeof(float), 1, f);
            if (channels == 2)
                std::fwrite(&right[i], sizeof(float), 1, f);
        }
        std::fclose(f);
        paths_.push_back(p);
        return p;
    }

private:
    std::string folder_;
    std::vector<std::string> paths_;
};

// n frames of one value.
inline std::vector<float> constant(size_t n, float value)
{
    return std::vector<float>(n, value);
}

// n frames of 0, 1, 2, ...
inline std::vector<float> ramp(size_t n)
{
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(i);
    return s;
}

} // namespace shrutitest
