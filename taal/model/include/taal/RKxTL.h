// A taal: a rhythm cycle of a fixed number of beats, with the phrases that play it.
#pragma once

#include <cstdint>

#include "structtext/list.h"
#include "taal/RKxTLN.h"

class TaalPhrase;

class RKxTL : public RKxTLN
{
public:
    // Copies of the texts (null reads as ""); no phrase; the id of the unique name.
    RKxTL(const char* uniqueName, const char* taalName, const char* style, const char* category,
          int beats, const char* description, const char* divisionsText, const char* structureText,
          int isDefault);
    ~RKxTL() override;

    virtual int getPhraseCount() const;
    // Not a copy; null for an index outside the phrases.
    virtual const char* getPhraseName(int index) const;
    TaalPhrase* getPhrase(int index) const;

    int beats;
    char* description;
    char* divisionsText; // as written, "" when absent: shown in the taal report
    char* structureText; // as written, "" when absent
    list phrases;        // of TaalPhrase, owned, in phrase order
    int defaultPhrase;   // -1 when there is no phrase
    int isDefault;
    std::uint32_t id[2];
};

// The unique name of a taal: style, name and category joined by "-" and cut to
// 255 characters, each blank made "_". out holds 256 bytes.
void taalUniqueName(const char* style, const char* name, const char* category, char* out);
// The MD5 digest d of the unique name folded to 64 bits: id[0] the big-endian
// word of d0..d3 xor that of d8..d11, id[1] of d4..d7 xor d12..d15.
void taalId(const char* uniqueName, std::uint32_t id[2]);
