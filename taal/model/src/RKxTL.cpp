#include "taal/RKxTL.h"

#include <cstdio>
#include <cstring>
#include <nettle/md5.h>

#include "Texts.h"
#include "taal/DefinitionLists.h"
#include "taal/TaalPhrase.h"

RKxTL::RKxTL(const char* uniqueName, const char* taalName, const char* style, const char* category,
             int beats, const char* description, const char* divisionsText,
             const char* structureText, int isDefault)
    : RKxTLN(uniqueName, taalName, style, category), beats(beats),
      description(copyText(description)), divisionsText(copyText(divisionsText)),
      structureText(copyText(structureText)), defaultPhrase(-1),
      isDefault(isDefault ? 1 : 0), id{0, 0}
{
    taalId(name, id);
}

RKxTL::~RKxTL()
{
    freeText(description);
    freeText(divisionsText);
    freeText(structureText);
    phrases.deleteItems<TaalPhrase>();
}

int RKxTL::getPhraseCount() const
{
    return itemCount(&phrases);
}

const char* RKxTL::getPhraseName(int index) const
{
    const TaalPhrase* phrase = getPhrase(index);
    return phrase != nullptr ? phrase->name : nullptr;
}

TaalPhrase* RKxTL::getPhrase(int index) const
{
    return index >= 0 ? itemAt<TaalPhrase>(&phrases, index) : nullptr;
}

void taalUniqueName(const char* style, const char* name, const char* category, char* out)
{
    std::snprintf(out, 256, "%s-%s-%s", style != nullptr ? style : "", name != nullptr ? name : "",
                  category != nullptr ? category : "");
    for (char* c = out; *c != '\0'; ++c)
        if (*c == ' ')
            *c = '_';
}

void taalId(const char* uniqueName, std::uint32_t id[2])
{
    const char* text = uniqueName != nullptr ? uniqueName : "";
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, std::strlen(text), reinterpret_cast<const std::uint8_t*>(text));
    std::uint8_t d[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof d, d);
    for (int w = 0; w < 2; ++w)
    {
        id[w] = 0;
        for (int i = 0; i < 4; ++i)
            id[w] = id[w] << 8 | static_cast<std::uint32_t>(d[4 * w + i] ^ d[4 * w + i + 8]);
    }
}
