#include "structtext/StructFileReaderDriver.h"

#include <fstream>
#include <iostream>
#include <streambuf>

#include "structtext/Scanner.h"
#include "structtext/StructFileReaderParser.h"
#include "structtext/_fdv.h"
#include "structtext/location.h"

namespace structFileReader
{

namespace
{

// A read-only stream buffer over text that it does not copy.
class TextBuffer : public std::streambuf
{
public:
    explicit TextBuffer(std::string_view text)
    {
        char* first = const_cast<char*>(text.data()); // never written: no put area
        setg(first, first, first + text.size());
    }
};

} // namespace

StructFileReaderDriver::StructFileReaderDriver()
    : scanner(nullptr), result(nullptr), quiet(false), diagnostics(&std::cerr), parsed(nullptr)
{
}

bool StructFileReaderDriver::parse_stream(std::istream& in, const std::string& streamName)
{
    // Nothing may be thrown into the host: a failure of any kind fails the parse.
    bool accepted = false;
    try
    {
        stream_name = streamName;
        Scanner lexer(&in, nullptr, quiet);
        scanner = &lexer;
        StructFileReaderParser parser(*this);
        accepted = parser.parse() == 0 && parsed != nullptr;
    }
    catch (...)
    {
        accepted = false;
    }
    scanner = nullptr;
    if (accepted)
        result = parsed;
    else
        delete parsed;
    parsed = nullptr;
    return accepted;
}

bool StructFileReaderDriver::parse_string(std::string_view text, const std::string& streamName)
{
    try
    {
        TextBuffer buffer(text);
        std::istream in(&buffer);
        return parse_stream(in, streamName);
    }
    catch (...)
    {
        return false;
    }
}

bool StructFileReaderDriver::parse_file(const std::string& path)
{
    try
    {
        std::ifstream in(path.c_str(), std::ios::in | std::ios::binary);
        return parse_stream(in, path);
    }
    catch (...)
    {
        return false;
    }
}

void StructFileReaderDriver::error(const location& loc, const std::string& message)
{
    *diagnostics << loc << ": " << message << std::endl;
}

void StructFileReaderDriver::error(const std::string& message)
{
    *diagnostics << message << std::endl;
}

} // namespace structFileReader
