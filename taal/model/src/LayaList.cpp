#include "taal/LayaList.h"

#include "taal/RKxLyD.h"

LayaList::LayaList() : minimum(9999), maximum(0) {}

LayaList::~LayaList()
{
    deleteItems<RKxLyD>();
}
