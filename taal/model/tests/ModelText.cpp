/*
 * Renders parts of the model as plain strings, so that a test can compare a whole bol, phrase or
 * list at once and a failure prints readable text. A null bol becomes "~", which keeps it apart
 * from the empty-name bol, whose slot text is empty.
 */
#include "ModelText.h"

#include <cstdio>

#include "host/runtime.h"
#include "taal/DefinitionLists.h"
#include "taal/RKxBoL.h"
#include "taal/TaalPhrase.h"
#include "taal/Tap.h"
#include "toolkit/NamedObj.h"

namespace taaltest
{

namespace
{

std::string number(float value)
{
    char text[32];
    // Six significant digits are kept, so a gain of 2^-0.5 prints as 0.707107 and a gain of 1 as
    // "1".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string bolText(const RKxBoL* bol)
{
    if (bol == nullptr)
        return "~";
    std::string out = std::string(bol->name) + "[";
    for (int k = 0; k < bol->tapCount; ++k)
    {
        if (k > 0)
            out += ";";
        out += bol->taps[k] != nullptr ? bol->taps[k]->name : "-";
        out += "/" + number(bol->gains[k]);
    }
    return out + "]";
}

std::vector<std::string> slotTexts(const TaalPhrase& phrase)
{
    std::vector<std::string> slots;
    for (int s = 0; s < phrase.slotCount; ++s)
    {
        std::string text = phrase.bols[s] != nullptr ? phrase.bols[s]->name : "~";
        // A gain of exactly 1 is left out, so "dhin/0" and "dhin" look alike here.
        if (phrase.gains[s] != 1.0f)
            text += "/" + number(phrase.gains[s]);
        slots.push_back(text);
    }
    return slots;
}

std::vector<std::string> labelTexts(const TaalPhrase& phrase)
{
    std::vector<std::string> labels;
    for (int s = 0; s < phrase.slotCount; ++s)
        labels.push_back(phrase.labels[s]);
    return labels;
}

std::vector<std::string> names(const list* l)
{
    std::vector<std::string> out;
    forEachItem<NamedObj>(l, [&](const NamedObj* item) { out.push_back(item->name); });
    return out;
}

void quietConsole()
{
    host::set_console_echo({});
    host::console_clear();
}

} // namespace taaltest
