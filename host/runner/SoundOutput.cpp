#include "SoundOutput.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace
{

bool ends_with(const std::string& path, const char* ending)
{
    const std::size_t n = std::strlen(ending);
    if (path.size() <= n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ending[i])
            return false;
    return true;
}

bool write_all(int fd, const char* bytes, std::size_t n)
{
    while (n > 0)
    {
        const ssize_t done = ::write(fd, bytes, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace

bool sound_format_for(const std::string& path, int& format)
{
    if (ends_with(path, ".wav"))
        format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    else if (ends_with(path, ".aif") || ends_with(path, ".aiff"))
        format = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    else if (ends_with(path, ".flac"))
        format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    else
        return false;
    return true;
}

SoundOutput::SoundOutput(const std::string& path_) : path(path_)
{
    if (path != "-")
        return;
    std::fflush(stdout);
    stdout_fd = ::dup(1);
    if (stdout_fd >= 0)
        ::dup2(2, 1);
}

SoundOutput::~SoundOutput()
{
    if (file)
        sf_close(file);
    if (staged)
        std::fclose(staged);
    if (stdout_fd >= 0)
        ::close(stdout_fd);
}

bool SoundOutput::open(int channels, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    if (path == "-")
    {
        // libsndfile cannot write WAV to a pipe, which it cannot seek back in: the file
        // is made aside and copied out whole when it is finished.
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        staged = std::tmpfile();
        if (stdout_fd < 0 || staged == nullptr)
            return fail(std::strerror(errno));
        file = sf_open_fd(fileno(staged), SFM_WRITE, &info, SF_FALSE);
    }
    else
    {
        sound_format_for(path, info.format);
        file = sf_open(path.c_str(), SFM_WRITE, &info);
    }
    if (file == nullptr)
        return fail(sf_strerror(nullptr));
    // The float peaks chunk carries the time of writing: without it the same render
    // gives the same bytes.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Integer files clip what goes beyond full scale instead of wrapping it round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool SoundOutput::write(const float* frames, long count)
{
    if (sf_writef_float(file, frames, count) != count)
        return fail(sf_strerror(file));
    return true;
}

bool SoundOutput::close()
{
    SNDFILE* f = file;
    file = nullptr;
    if (f != nullptr && sf_close(f) != 0)
        return fail("the file could not be finished");
    if (staged == nullptr)
        return true;
    std::rewind(staged);
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, staged)) > 0;)
        if (!write_all(stdout_fd, block, n))
            return fail(std::strerror(errno));
    if (std::ferror(staged))
        return fail("its staging file could not be read back");
    return true;
}

const std::string& SoundOutput::error() const
{
    return last_error;
}

bool SoundOutput::fail(const char* reason)
{
    last_error =
        "cannot write " + (path == "-" ? std::string("standard output") : path) + ": " + reason;
    return false;
}
