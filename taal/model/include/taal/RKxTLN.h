// The names of a taal: its unique name (style-name-category) and its parts.
#pragma once

#include "toolkit/NamedObj.h"

class RKxTLN : public NamedObj
{
public:
    // Copies of the texts; null reads as "".
    RKxTLN(const char* uniqueName, const char* taalName, const char* style, const char* category);
    ~RKxTLN() override;

    char* taalName;
    char* style;
    char* category;
};
