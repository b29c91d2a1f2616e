// The phrase notation scanner: a flex C++ scanner over one input stream.
#pragma once

#include <istream>
#include <locale.h>
#include <ostream>

// Both readers' scanners live in one module, each under its own base class name.
#ifndef TAALREADER_FLEXLEXER_INCLUDED
#define TAALREADER_FLEXLEXER_INCLUDED
#undef yyFlexLexer
#define yyFlexLexer TaalReaderFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

#include "structtext/location.h"
#include "taal/TaalReaderParser.h"

namespace taalReader
{

class Scanner : public TaalReaderFlexLexer
{
public:
    // out is never written.
    Scanner(std::istream* in, std::ostream* out);
    ~Scanner() override;

    // The next token, 0 at the end of the input. Fills value for the tokens that
    // carry one and moves loc over the token.
    int lex(TaalReaderParser::semantic_type* value, structFileReader::location* loc);

protected:
    // Called where flex would end the process: throws for the driver to catch.
    void LexerError(const char* message) override;

private:
    void report(const char* message, const structFileReader::location& loc) const;

    // Numbers read the same whatever the process's locale.
    locale_t cLocale;
};

} // namespace taalReader
