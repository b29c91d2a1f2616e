// The struct text scanner: a flex C++ scanner over one input stream.
#pragma once

#include <istream>
#include <locale.h>
#include <ostream>

// FlexLexer.h defines the scanner base under the name yyFlexLexer stands for, so
// that several scanners can live in one program. The generated scanner has
// included it already.
#ifndef STRUCTFILEREADER_FLEXLEXER_INCLUDED
#define STRUCTFILEREADER_FLEXLEXER_INCLUDED
#undef yyFlexLexer
#define yyFlexLexer StructFileReaderFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

#include "structtext/StructFileReaderParser.h"
#include "structtext/location.h"

namespace structFileReader
{

class Scanner : public StructFileReaderFlexLexer
{
public:
    // out is never written. A quiet scanner reports a lexical error by its kind and
    // location only, never with the text it matched.
    Scanner(std::istream* in, std::ostream* out, bool quiet = false);
    ~Scanner() override;

    // The next token, 0 at the end of the input (and on every call after it).
    // Fills value for the tokens that carry one and moves loc over the token.
    int lex(StructFileReaderParser::semantic_type* value, location* loc);

protected:
    // The generated scanner calls this on an internal failure and expects it not to
    // return; it would end the process, so it throws instead.
    void LexerError(const char* message) override;

private:
    void report(const char* message, const location& loc) const;
    double readDouble() const;

    // The "C" locale, so that reals read the same whatever the host's locale.
    locale_t cLocale;
    bool quiet;
};

} // namespace structFileReader
