#include "taal/RKxLyD.h"

#include "Texts.h"

RKxLyD::RKxLyD(const char* id, const char* name, int minTempo)
    : id(copyText(id)), name(copyText(name)), minTempo(minTempo), maxTempo(minTempo)
{
}

RKxLyD::~RKxLyD()
{
    freeText(name);
    freeText(id);
}
