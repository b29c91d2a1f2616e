// fuzz-bundles FROM TO FRAMES: a copy of every plug-in bundle in FROM made in TO for
// the message fuzzers, with its module linked, not copied, and each SPCMI sound cut to
// its first FRAMES frames. A drone loads a sound of a million frames for every "sf" an
// input sends; a short one still takes every path of the load (more than one chunk of
// the reader when FRAMES passes it) and of the strings that play it. Other resources
// are linked as they are.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "sounds/SpcmiWriter.h"

namespace fs = std::filesystem;

namespace
{

// The header's fields ("ver=1,ch=2,...,name=X") up to its line's end.
std::map<std::string, std::string> headerFields(const std::string& line)
{
    std::map<std::string, std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ','))
    {
        const std::size_t equals = field.find('=');
        if (equals != std::string::npos)
            fields[field.substr(0, equals)] = field.substr(equals + 1);
    }
    return fields;
}

bool shorten(const fs::path& from, const fs::path& to, long frames)
{
    std::ifstream in(from, std::ios::binary);
    std::string line;
    if (!std::getline(in, line))
        return false;
    std::map<std::string, std::string> h = headerFields(line);
    const int channels = std::atoi(h["ch"].c_str());
    const long all = std::atol(h["frames"].c_str());
    if (h["bps"] != "4" || (channels != 1 && channels != 2) || all < 0)
    {
        std::fprintf(stderr, "fuzz-bundles: %s is not a float sound of one or two channels\n",
                     from.c_str());
        return false;
    }
    const long kept = std::min(all, frames);
    std::vector<float> interleaved(static_cast<std::size_t>(kept * channels));
    in.seekg(std::atol(h["dataStart"].c_str()));
    in.read(reinterpret_cast<char*>(interleaved.data()),
            static_cast<std::streamsize>(interleaved.size() * sizeof(float)));
    if (!in)
        return false;
    std::vector<float> left, right;
    for (long f = 0; f < kept; ++f)
    {
        left.push_back(interleaved[static_cast<std::size_t>(f * channels)]);
        if (channels == 2)
            right.push_back(interleaved[static_cast<std::size_t>(f * channels + 1)]);
    }
    return sounds::writeSpcmi(to.string(), h["name"], std::strtof(h["sr"].c_str(), nullptr), left,
                              right);
}

// Replaces whatever is at to with a link to from.
void link(const fs::path& from, const fs::path& to)
{
    std::error_code ignored;
    fs::remove_all(to, ignored);
    fs::create_symlink(from, to);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: fuzz-bundles FROM TO FRAMES\n");
        return 2;
    }
    const fs::path from = fs::absolute(argv[1]), to = argv[2];
    const long frames = std::atol(argv[3]);
    try
    {
        for (const fs::directory_entry& bundle : fs::directory_iterator(from))
        {
            if (!bundle.is_directory() || fs::is_symlink(bundle.path()))
                continue;
            const fs::path copy = to / bundle.path().filename();
            fs::create_directories(copy / "Resources");
            for (const fs::directory_entry& item : fs::directory_iterator(bundle.path()))
                if (item.path().filename() != "Resources")
                    link(item.path(), copy / item.path().filename());
            const fs::path resources = bundle.path() / "Resources";
            if (!fs::is_directory(resources))
                continue;
            for (const fs::directory_entry& item : fs::directory_iterator(resources))
            {
                const fs::path target = copy / "Resources" / item.path().filename();
                if (item.path().extension() != ".spcmi")
                    link(item.path(), target);
                else if (!shorten(item.path(), target, frames))
                {
                    std::fprintf(stderr, "fuzz-bundles: cannot shorten %s\n", item.path().c_str());
                    return 1;
                }
            }
        }
    }
    catch (const fs::filesystem_error& e)
    {
        std::fprintf(stderr, "fuzz-bundles: %s\n", e.what());
        return 1;
    }
    return 0;
}
