// The bols that one laya plays instead of the default bols of the same name.
#pragma once

#include "toolkit/NamedObj.h"

class list;

class RKxBoLoL : public NamedObj
{
public:
    // Takes over bols (a list of RKxBoL).
    RKxBoLoL(const char* layaId, list* bols);
    ~RKxBoLoL() override;

    list* bols;
};
