#include "taal/TaalReaderDriver.h"

#include <sstream>

#include "host/console.h"
#include "structtext/location.h"
#include "taal/ParsedBeatSequence.h"
#include "taal/TaalReaderParser.h"
#include "taal/TaalReaderScanner.h"

TaalReaderDriver::TaalReaderDriver()
    : scanner(nullptr), result(nullptr), trace_scanning(false), trace_parsing(false),
      parsed(nullptr)
{
}

bool TaalReaderDriver::parse_stream(std::istream& in, const std::string& streamName)
{
    // Nothing may be thrown into the host: a failure of any kind fails the parse.
    bool accepted = false;
    result = nullptr;
    try
    {
        stream_name = streamName;
        taalReader::Scanner lexer(&in, nullptr);
        lexer.set_debug(trace_scanning ? 1 : 0);
        scanner = &lexer;
        taalReader::TaalReaderParser parser(*this);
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

bool TaalReaderDriver::parse_string(const std::string& text, const std::string& streamName)
{
    try
    {
        std::istringstream in(text);
        return parse_stream(in, streamName);
    }
    catch (...)
    {
        result = nullptr;
        return false;
    }
}

void TaalReaderDriver::error(const structFileReader::location& loc, const std::string& message)
{
    std::ostringstream line;
    line << loc << ": " << message << "\n";
    stderr_printf("%s", line.str().c_str());
}

ParsedBeatSequence* parsePhraseContent(const char* content, const char* phraseName)
{
    static TaalReaderDriver driver;
    if (!driver.parse_string(content != nullptr ? content : "",
                             phraseName != nullptr ? phraseName : ""))
        return nullptr;
    return driver.result;
}
