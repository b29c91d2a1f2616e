/* The struct text scanner. At each point the longest match wins, the earlier rule
   on a tie; the order of the rules below matters. */
%option c++
%option prefix="StructFileReader"
%option yyclass="structFileReader::Scanner"
%option 8bit batch noyywrap nounput nodefault noyymore
%option noyyalloc noyyrealloc noyyfree
%option warn

%{
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

#include "host/console.h"
#include "structtext/decodeFromAlpha.h"
#include "structtext/strutil.h"

#define STRUCTFILEREADER_FLEXLEXER_INCLUDED
#include "structtext/Scanner.h"

using token = structFileReader::StructFileReaderParser::token;

#undef YY_DECL
#define YY_DECL                                                                     \
    int structFileReader::Scanner::lex(                                             \
        structFileReader::StructFileReaderParser::semantic_type* yylval,           \
        structFileReader::location* yylloc)

#define YY_USER_ACTION yylloc->columns(yyleng);

namespace
{

// The digits read in base, saturating at the largest 32-bit integer, however many.
int readInteger(const char* digits, int base)
{
    long value = 0;
    for (const char* p = digits; *p != '\0'; ++p)
    {
        const char c = *p;
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : c - 'A' + 10;
        value = value * base + digit;
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// A private copy of n bytes of the match, NUL-terminated.
char* copyText(const char* text, std::size_t n)
{
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy == nullptr)
        throw std::bad_alloc();
    std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

} // namespace
%}

BLANK   [ \t\r\b]
NAME    _*[A-Za-z][-A-Za-z0-9_]*
QTEXT   ([^"\\\n]|\\+[^\\\n]|\\+{BLANK}*\n[ \t\r\b\n]*\\)*\\*

%%

%{
    yylloc->step();
%}

\n                      { yylloc->lines(1); yylloc->step(); }
{BLANK}+                { yylloc->step(); }
"/*"([^*/]|"*"+[^/\n]|"/"+[^*\n])*"*/"  { yylloc->step(); }
"*/"                    { report("Comments not closed or opened properly", *yylloc); }
"/*"                    { report("Comments not closed or opened properly", *yylloc); }
\"{QTEXT}\"             {
                            yylval->stringValue = copyText(yytext + 1, yyleng - 2);
                            return token::STRING;
                        }
\"{QTEXT}               { report("Unterminated string", *yylloc); }
"["[^\]]*"]"            {
                            yylval->stringValue = copyText(yytext + 1, yyleng - 2);
                            return token::STRING;
                        }
"@["[A-P]*"]"           {
                            int n;
                            yylval->stringValue = decodeFromAlpha(
                                reinterpret_cast<const unsigned char*>(yytext) + 2, yyleng - 3, &n);
                            return token::STRING;
                        }
"["                     { report("Unterminated raw text, missing closing ]", *yylloc); }
"@["                    { report("Unterminated raw text, missing closing ]", *yylloc); }
"="                     { return token::EQUALS; }
"{"                     { return token::LBRACE; }
"}"                     { return token::RBRACE; }
"0x"[0-9A-Fa-f]+        {
                            yylval->integerValue = readInteger(yytext + 2, 16);
                            return token::INTEGER;
                        }
"b"[01]+                {
                            yylval->integerValue = readInteger(yytext + 1, 2);
                            return token::INTEGER;
                        }
{NAME}"["[0-9]+"]"      {
                            yylval->stringValue = copyText(yytext, yyleng);
                            return token::FIELDNAME;
                        }
{NAME}                  {
                            yylval->stringValue = copyText(yytext, yyleng);
                            return token::FIELDNAME;
                        }
[0-9]+[A-Za-z_]+        { report("Illegal symbol", *yylloc); }
[0-9]+"."[0-9]+[eE][+-][0-9]+   {
                            yylval->doubleValue = readDouble();
                            return token::DOUBLE;
                        }
[0-9]+"."[0-9]+[eE][0-9]+       {
                            yylval->doubleValue = readDouble();
                            return token::DOUBLE;
                        }
[0-9]+"."[0-9]+         {
                            yylval->doubleValue = readDouble();
                            return token::DOUBLE;
                        }
[0-9]+[eE][+-][0-9]+    {
                            yylval->doubleValue = readDouble();
                            return token::DOUBLE;
                        }
[0-9]+[eE][0-9]+        {
                            yylval->doubleValue = readDouble();
                            return token::DOUBLE;
                        }
[0-9]+                  {
                            yylval->integerValue = readInteger(yytext, 10);
                            return token::INTEGER;
                        }
"-"                     { return token::MINUS; }
.                       { report("Illegal character", *yylloc); }
<<EOF>>                 { return token::END; }

%%

// The scanner's buffers are wiped before they are freed: the text it reads may be
// deciphered plaintext. Each block keeps its size just before the caller's bytes.
namespace
{

constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

yy_size_t blockSize(void* p)
{
    yy_size_t size;
    std::memcpy(&size, static_cast<unsigned char*>(p) - kBlockHeader, sizeof size);
    return size;
}

} // namespace

void* yyalloc(yy_size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    return block + kBlockHeader;
}

void yyfree(void* p)
{
    if (p == nullptr)
        return;
    secureZero(static_cast<unsigned char*>(p) - kBlockHeader, blockSize(p) + kBlockHeader);
    std::free(static_cast<unsigned char*>(p) - kBlockHeader);
}

void* yyrealloc(void* p, yy_size_t size)
{
    void* grown = yyalloc(size);
    if (grown != nullptr && p != nullptr)
    {
        std::memcpy(grown, p, std::min(size, blockSize(p)));
        yyfree(p);
    }
    return grown;
}

namespace structFileReader
{

Scanner::Scanner(std::istream* in, std::ostream* out, bool quiet)
    : StructFileReaderFlexLexer(in, out), cLocale(newlocale(LC_ALL_MASK, "C", nullptr)),
      quiet(quiet)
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

void Scanner::report(const char* message, const location& loc) const
{
    std::ostringstream where;
    where << loc;
    const std::string place = where.str().substr(0, 127);
    if (quiet)
    {
        error("%s at %s", message, place.c_str());
        return;
    }
    char text[512];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(yyleng), 511);
    std::memcpy(text, yytext, n);
    text[n] = '\0';
    error("%s at %s: %s", message, place.c_str(), text);
}

double Scanner::readDouble() const
{
    return strtod_l(yytext, nullptr, cLocale);
}

} // namespace structFileReader
