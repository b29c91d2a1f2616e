// The file a render is written to, its type chosen by its name's ending.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>

#include "FloatWav.h"

// The libsndfile format for path: .wav 32-bit float, .aif and .aiff 24-bit, .flac
// 24-bit (the ending in any case); false for any other.
bool sound_format_for(const std::string& path, int& format);

class SoundOutput
{
public:
    // The file at path, or "-" for WAV on standard output: from here on, what else the
    // process writes to standard output goes to standard error, so that only the sound
    // is on it.
    explicit SoundOutput(const std::string& path);
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    // A file not closed yet is finished with what it holds.
    ~SoundOutput();

    // Each of these returns false with error() set when it fails.
    bool open(int channels, int rate);
    // Interleaved frames.
    bool write(const float* frames, long count);
    // Finishes the file.
    bool close();

    // "cannot write PATH: reason"; for "-", "cannot stage the render in FOLDER for
    // standard output: reason" while the file is made aside.
    const std::string& error() const;

private:
    bool fail(const std::string& reason);
    bool fail_staging(const std::string& reason);
    bool copy_out();

    std::string path;
    std::string last_error;
    SNDFILE* file = nullptr;       // .aif, .aiff, .flac
    std::unique_ptr<FloatWav> wav; // .wav and "-"
    int wav_fd = -1;
    std::string staging_folder; // "-": the file is made here, then copied out
    int stdout_fd = -1;
};
