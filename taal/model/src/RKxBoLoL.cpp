#include "taal/RKxBoLoL.h"

#include "structtext/list.h"
#include "taal/RKxBoL.h"

RKxBoLoL::RKxBoLoL(const char* layaId, list* bols)
    : NamedObj(layaId != nullptr ? layaId : ""), bols(bols != nullptr ? bols : new list)
{
}

RKxBoLoL::~RKxBoLoL()
{
    bols->deleteItems<RKxBoL>();
    delete bols;
    bols = nullptr;
}
