#include "SoundOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "WriteAll.h"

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

// Where "-" makes its file: the temporary folder the environment names, else /tmp.
std::string temporary_folder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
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
    if (wav)
        wav->finish();
    if (wav_fd >= 0)
        ::close(wav_fd);
    if (stdout_fd >= 0)
        ::close(stdout_fd);
}

bool SoundOutput::open(int channels, int rate)
{
    int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (path == "-")
    {
        // A pipe cannot be sought back in to write the header: the file is made aside,
        // its name gone at once, and copied out whole when it is finished.
        staging_folder = temporary_folder();
        if (stdout_fd < 0)
            return fail(std::strerror(errno));
        std::string name = staging_folder + "/hostrun-XXXXXX";
        wav_fd = ::mkstemp(&name[0]);
        if (wav_fd < 0)
            return fail_staging(std::strerror(errno));
        ::unlink(name.c_str());
    }
    else
    {
        sound_format_for(path, format);
        if (format == (SF_FORMAT_WAV | SF_FORMAT_FLOAT))
        {
            wav_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (wav_fd < 0)
                return fail(std::strerror(errno));
        }
    }
    if (wav_fd >= 0)
    {
        wav.reset(new FloatWav(wav_fd));
        return wav->start(channels, rate) || fail_staging(wav->reason());
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return fail(sf_strerror(nullptr));
    // Integer files clip what goes beyond full scale instead of wrapping it round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool SoundOutput::write(const float* frames, long count)
{
    if (wav)
        return wav->write(frames, count) ||
               (wav->full() ? fail(wav->reason()) : fail_staging(wav->reason()));
    if (sf_writef_float(file, frames, count) != count)
        return fail(sf_strerror(file));
    return true;
}

bool SoundOutput::close()
{
    if (wav)
    {
        const bool finished = wav->finish();
        const std::string reason = wav->reason();
        wav.reset();
        if (!finished)
            return fail_staging(reason);
        return stdout_fd < 0 || copy_out();
    }
    SNDFILE* f = file;
    file = nullptr;
    if (f != nullptr && sf_close(f) != 0)
        return fail("the file could not be finished");
    return true;
}

bool SoundOutput::copy_out()
{
    if (::lseek(wav_fd, 0, SEEK_SET) != 0)
        return fail_staging(std::strerror(errno));
    char block[65536];
    for (ssize_t n; (n = ::read(wav_fd, block, sizeof block)) != 0;)
    {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail_staging(std::strerror(errno));
        if (!write_all(stdout_fd, block, static_cast<std::size_t>(n)))
            return fail(std::strerror(errno));
    }
    return true;
}

const std::string& SoundOutput::error() const
{
    return last_error;
}

bool SoundOutput::fail(const std::string& reason)
{
    last_error =
        "cannot write " + (path == "-" ? std::string("standard output") : path) + ": " + reason;
    return false;
}

// While "-" makes its file aside, what fails is the temporary folder, not standard output.
bool SoundOutput::fail_staging(const std::string& reason)
{
    if (staging_folder.empty())
        return fail(reason);
    last_error = "cannot stage the render in " + staging_folder + " for standard output: " + reason;
    return false;
}
