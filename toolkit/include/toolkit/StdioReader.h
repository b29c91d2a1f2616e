// A reader's block source over a stdio stream, read through an inline 64 KB buffer.
// AIFFReader_File and WAVEReader_File are this over their format's parser.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

class BufferAudio;

template <class Format> class StdioReader : public Format
{
public:
    StdioReader() : file(nullptr) {}
    ~StdioReader() override = default;

    void resetBuffer() override;
    void fillBuffer() override;
    void skip(uint32_t n) override;
    // Loads through one reader never overlap: a second caller waits for the first.
    bool open(const char* path, BufferAudio* b) override;
    bool close() override;

private:
    unsigned char readBuffer[65536];
    FILE* file;
    std::mutex loadLock;
};
