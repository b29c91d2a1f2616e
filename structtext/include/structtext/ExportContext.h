// The state of one export of a value tree as struct text: the text so far in a
// growing buffer, the nesting depth and the line mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class _strd;

class ExportContext
{
public:
    // An initial capacity below 0 is taken as 0; growth is the extra room added
    // whenever the buffer must grow.
    ExportContext(int initialCapacity, int growth, bool multiLine);
    ~ExportContext();

    ExportContext(const ExportContext&) = delete;
    ExportContext& operator=(const ExportContext&) = delete;

    // Room for n more bytes after the text, the buffer replaced by a larger one
    // when it is full; null, with failed set, when the text would pass 2 GB.
    char* reserve(std::size_t n);
    void append(const char* bytes, std::size_t n);
    void append(const char* text);
    // In multi-line mode depth tabs, in one-line mode one blank.
    void appendItemPrefix();
    void appendTabs(int count);
    // The first used bytes of the buffer.
    std::string text() const;

    // Set when part of the tree could not be written so that it reads back (a
    // real that is infinite or not a number, a text beyond 2 GB).
    bool failed;
    // Nesting depth of the node being written; 0 for the top block.
    std::int32_t depth;
    // The text so far; its length is the capacity.
    _strd* buffer;
    std::int32_t used;
    std::int32_t growth;
    // Entry d + 1: the line mode in force when a block at depth d began.
    std::vector<bool> modeStack;
    // Each item on its own line, indented by tabs; otherwise items separated by blanks.
    bool multiLine;
};
