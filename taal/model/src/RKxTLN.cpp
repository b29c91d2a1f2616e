#include "taal/RKxTLN.h"

#include "Texts.h"

RKxTLN::RKxTLN(const char* uniqueName, const char* taalName, const char* style,
               const char* category)
    : NamedObj(uniqueName != nullptr ? uniqueName : ""), taalName(copyText(taalName)),
      style(copyText(style)), category(copyText(category))
{
}

RKxTLN::~RKxTLN()
{
    freeText(category);
    freeText(style);
    freeText(taalName);
}
