// Tracks made through the host before the library is set up over them, and the
// library's standard output, line by line.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime.h"
#include "host/symbols.h"
#include "looper/VindrasolBufferHandler.h"
#include "looper/VindrasolJNILoader.h"

namespace looper_test
{

inline const char* trackName(int loop, int track)
{
    return VindrasolBufferHandler::_TRACK_NAMES[loop * 10 + track];
}

// The lines that f prints on standard output, without their line ends.
inline std::vector<std::string> linesOf(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    std::istringstream text(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

struct Shape
{
    long frames;
    long channels;
};
// A track that the patch lacks.
constexpr Shape kNoTrack{0, 0};

// Makes all thirty tracks: shape by default, or as given by name.
inline void makeTracks(Shape shape, const std::map<std::string, Shape>& others = {})
{
    for (int loop = 0; loop < 3; ++loop)
    {
        for (int track = 0; track < 10; ++track)
        {
            Shape s = shape;
            auto other = others.find(trackName(loop, track));
            if (other != others.end())
                s = other->second;
            if (s.frames == 0 && s.channels == 0)
                continue;
            ASSERT_NE(host::new_buffer(trackName(loop, track), s.frames, s.channels, 44100.0),
                      nullptr);
        }
    }
}

// The tracks, then the library set up over them with its messages taken away.
inline void makeTracksAndSetUp(Shape shape, const std::map<std::string, Shape>& others = {})
{
    makeTracks(shape, others);
    linesOf([] { VindrasolJNILoader::init(); });
}

// The transport text of a path, as the disk writer takes it: each byte as two
// characters, low four bits first.
inline std::string transportText(const std::string& path)
{
    std::string text;
    for (unsigned char byte : path)
    {
        text += static_cast<char>(0x40 | (byte & 0x0F));
        text += static_cast<char>(0x40 | (byte >> 4));
    }
    return text;
}

inline t_buffer* buffer(int loop, int track)
{
    return static_cast<t_buffer*>(gensym(trackName(loop, track))->s_thing);
}

inline std::vector<float> samples(const t_buffer* b)
{
    return std::vector<float>(b->b_samples, b->b_samples + b->b_frames * b->b_nchans);
}

inline void fill(t_buffer* b, const std::vector<float>& values)
{
    ASSERT_LE(values.size(), static_cast<size_t>(b->b_frames * b->b_nchans));
    std::copy(values.begin(), values.end(), b->b_samples);
}

inline void fill(t_buffer* b, float value)
{
    std::fill(b->b_samples, b->b_samples + b->b_frames * b->b_nchans, value);
}

} // namespace looper_test
