#include "taal/ParsedBeatSequence.h"

#include "Texts.h"

ParsedBol::ParsedBol(bool rest, const char* name, float step)
    : rest(rest ? 1 : 0), name(copyText(rest ? "" : name)), step(rest ? 0.0f : step)
{
}

ParsedBol::~ParsedBol()
{
    freeText(name);
}

ParsedBeat::ParsedBeat(const char* label, const list* bols)
    : label(label != nullptr ? copyText(label) : nullptr), count(0)
{
    if (bols != nullptr)
        this->bols.appendAll(*bols);
    for (const list* node = &this->bols; node->next != nullptr; node = node->next)
        ++count;
}

ParsedBeat::~ParsedBeat()
{
    freeText(label);
    bols.deleteItems<ParsedBol>();
}

ParsedBeatSequence::ParsedBeatSequence(ParsedBeat* first) : divisions(1)
{
    beats.append(first);
}

ParsedBeatSequence::~ParsedBeatSequence()
{
    beats.deleteItems<ParsedBeat>();
}
