// Reads a phrase content in the phrase notation into a ParsedBeatSequence.
#pragma once

#include <istream>
#include <string>

class ParsedBeatSequence;

namespace structFileReader
{
class location;
}

namespace taalReader
{
class Scanner;
class TaalReaderParser;
} // namespace taalReader

class TaalReaderDriver
{
public:
    TaalReaderDriver();

    // True when the text was accepted; only then is result the new parse, which
    // belongs to the caller (null otherwise). The first syntax error ends the parse
    // with one line on standard error; lexical errors go to the console and the
    // parse goes on. Nothing is thrown.
    bool parse_stream(std::istream& in, const std::string& streamName);
    bool parse_string(const std::string& text, const std::string& streamName);

    // "LOCATION: MESSAGE" and a newline on standard error.
    void error(const structFileReader::location& loc, const std::string& message);

    taalReader::Scanner* scanner; // during a parse only
    ParsedBeatSequence* result;
    bool trace_scanning; // the scanner's debug output
    bool trace_parsing;  // not used
    std::string stream_name;

private:
    friend class taalReader::TaalReaderParser;

    ParsedBeatSequence* parsed; // until the parser accepts the text
};

// The content parsed by the module's driver under the phrase's name: the caller's
// parse, or null when the content does not parse. For the loading thread only.
ParsedBeatSequence* parsePhraseContent(const char* content, const char* phraseName);
