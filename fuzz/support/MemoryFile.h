// The bytes of one input as a file that code expecting a path can open: an anonymous
// file in memory, rewritten for every input and reached through /proc/self/fd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport
{

class MemoryFile
{
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the contents with size bytes of data.
    void write(const uint8_t* data, std::size_t size);
    const char* path() const { return path_.c_str(); }

private:
    int fd_;
    std::string path_;
};

} // namespace fuzzsupport
