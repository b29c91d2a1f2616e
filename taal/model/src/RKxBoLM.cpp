#include "taal/RKxBoLM.h"

#include "structtext/list.h"
#include "taal/RKxBoL.h"
#include "taal/RKxBoLoL.h"

RKxBoLM::RKxBoLM(list* defaultBols, list* layaBols)
    : defaultBols(defaultBols != nullptr ? defaultBols : new list),
      layaBols(layaBols != nullptr ? layaBols : new list)
{
}

RKxBoLM::~RKxBoLM()
{
    defaultBols->deleteItems<RKxBoL>();
    delete defaultBols;
    layaBols->deleteItems<RKxBoLoL>();
    delete layaBols;
}
