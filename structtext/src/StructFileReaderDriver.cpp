#include "structtext/StructFileReaderDriver.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "structtext/Scanner.h"
#include "structtext/StructFileReaderParser.h"
#include "structtext/_fdv.h"
#include "structtext/location.h"

namespace structFileReader
{

StructFileReaderDriver::StructFileReaderDriver()
    : scanner(nullptr), result(nullptr), parsed(nullptr)
{
}

bool StructFileReaderDriver::parse_stream(std::istream& in, const std::string& streamName)
{
    // Nothing may be thrown into the host: a failure of any kind fails the parse.
    bool accepted = false;
    try
    {
        stream_name = streamName;
        Scanner lexer(&in, nullptr);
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

bool StructFileReaderDriver::parse_string(const std::string& text, const std::string& streamName)
{
    try
    {
        std::istringstream in(text);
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
    std::cerr << loc << ": " << message << std::endl;
}

void StructFileReaderDriver::error(const std::string& message)
{
    std::cerr << message << std::endl;
}

} // namespace structFileReader
