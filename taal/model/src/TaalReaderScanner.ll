/* The phrase notation scanner. At each point the longest match wins, the earlier
   rule on a tie; the order of the rules below matters. */
%option c++
%option prefix="TaalReader"
%option yyclass="taalReader::Scanner"
%option 8bit batch noyywrap nounput nodefault noyymore
%option warn

%{
#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>

#include "host/console.h"

#define TAALREADER_FLEXLEXER_INCLUDED
#include "taal/TaalReaderScanner.h"

using token = taalReader::TaalReaderParser::token;

#undef YY_DECL
#define YY_DECL                                                                     \
    int taalReader::Scanner::lex(taalReader::TaalReaderParser::semantic_type* yylval, \
                                 structFileReader::location* yylloc)

#define YY_USER_ACTION yylloc->columns(yyleng);
%}

BLANK   [ \t\r\b]

%%

%{
    yylloc->step();
%}

\n                      { yylloc->lines(1); yylloc->step(); }
{BLANK}+                { yylloc->step(); }
"/*"([^*/]|"*"+[^/\n]|"/"+[^*\n])*"*/"  { yylloc->step(); }
"*/"                    { report("Comments not closed or opened properly", *yylloc); }
"/*"                    { report("Comments not closed or opened properly", *yylloc); }
":"                     { return token::COLON; }
"-"                     { return token::MINUS; }
"+"                     { return token::PLUS; }
"/"                     { return token::SLASH; }
";"                     { return token::SEMICOLON; }
_*[A-Za-z][-A-Za-z0-9_]* {
                            yylval->nameValue = new char[yyleng + 1];
                            std::memcpy(yylval->nameValue, yytext, yyleng + 1);
                            return token::FIELDNAME;
                        }
[0-9]+[A-Za-z_]+        { report("Illegal symbol", *yylloc); }
[0-9]+"."[0-9]+         {
                            yylval->floatValue = strtof_l(yytext, nullptr, cLocale);
                            return token::FLOAT;
                        }
[0-9]+                  {
                            yylval->floatValue = strtof_l(yytext, nullptr, cLocale);
                            return token::FLOAT;
                        }
.                       { report("Illegal character", *yylloc); }
<<EOF>>                 { return token::END; }

%%

namespace taalReader
{

Scanner::Scanner(std::istream* in, std::ostream* out)
    : TaalReaderFlexLexer(in, out), cLocale(newlocale(LC_ALL_MASK, "C", nullptr))
{
    if (cLocale == nullptr)
        throw std::bad_alloc();
}

Scanner::~Scanner()
{
    freelocale(cLocale);
}

void Scanner::LexerError(const char* message)
{
    throw std::runtime_error(message != nullptr ? message : "scanner failure");
}

void Scanner::report(const char* message, const structFileReader::location& loc) const
{
    std::ostringstream where;
    where << loc;
    const std::string place = where.str().substr(0, 127);
    char text[512];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(yyleng), 511);
    std::memcpy(text, yytext, n);
    text[n] = '\0';
    error("%s at %s: %s", message, place.c_str(), text);
}

} // namespace taalReader
