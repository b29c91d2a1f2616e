// The AIFF reader over a stdio stream, read in blocks through an inline buffer.
#pragma once

#include <cstdio>
#include <mutex>

#include "toolkit/AIFFReader.h"

class AIFFReader_File : public AIFFReader
{
public:
    AIFFReader_File();
    ~AIFFReader_File() override;

    void resetBuffer() override;
    void fillBuffer() override;
    void skip(uint32_t n) override;
    // Loads through one reader never overlap: a second caller waits for the first.
    bool open(const char* path, BufferAudio* b) override;
    bool close() override;

    // The module's reader, made at static initialisation and never destroyed.
    static AIFFReader_File& moduleReader();

private:
    unsigned char readBuffer[65536];
    FILE* file;
    std::mutex loadLock;
};
