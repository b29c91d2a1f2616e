// Reads a struct text into a value tree: the entry point of the struct text reader.
#pragma once

#include <istream>
#include <string>
#include <string_view>

class _fdv;

namespace structFileReader
{

class Scanner;
class StructFileReaderParser;
class location;

class StructFileReaderDriver
{
public:
    StructFileReaderDriver();

    // True when the text was accepted; only then does result hold the new tree,
    // which belongs to the caller. Syntax errors go to diagnostics, lexical errors
    // to the console. Nothing is thrown.
    bool parse_stream(std::istream& in, const std::string& streamName);
    // Reads text where it lies, making no copy of it.
    bool parse_string(std::string_view text, const std::string& streamName);
    // A file that cannot be opened reads as an empty text.
    bool parse_file(const std::string& path);

    // "LOCATION: MESSAGE" and a newline on diagnostics.
    void error(const location& loc, const std::string& message);
    void error(const std::string& message);

    // The scanner of the parse under way; meaningless outside a parse.
    Scanner* scanner;
    // The root block of the last successful parse; not owned by the driver.
    _fdv* result;
    // The name of the text being parsed, shown in every syntax-error location.
    std::string stream_name;
    // Lexical errors name their kind and location but not the text they matched: for
    // texts that must not reach the console, such as deciphered ones. Off at first.
    bool quiet;
    // Where syntax errors go: standard error at first.
    std::ostream* diagnostics;

private:
    friend class StructFileReaderParser;

    // The tree of the parse under way, until the parser accepts the text.
    _fdv* parsed;
};

} // namespace structFileReader
