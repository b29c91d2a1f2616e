#include "taal/TaalPrograms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>

#include "host/console.h"
#include "taal/CLocale.h"
#include "taal/DefinitionLists.h"
#include "taal/RKxBN.h"
#include "taal/RKxTL.h"
#include "taal/TaalPhrase.h"
#include "toolkit/VstParameterHandler.h"

namespace
{

const char* const kTaalKey = "SPR_RK_TAAL";
const char* const kPhraseKey = "SPR_RK_PHRASE";
// A text of a factory program's data, its terminating zero included.
const int kFactoryTextSize = 256;

// One key=value text of program data, its key and value cut to their limits.
struct ProgramText
{
    char key[kProgramKeyLength + 1];
    char value[kProgramValueLength + 1];
};

void copyCut(char* to, std::size_t size, const char* from, std::size_t n)
{
    if (n > size - 1)
        n = size - 1;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// The texts of program data in order, never read past its end: the last one may
// lack its NUL.
class ProgramReader
{
public:
    ProgramReader(const char* data, int32_t size) : at_(data), end_(data + size) {}

    bool next(ProgramText& text)
    {
        if (at_ >= end_)
            return false;
        const std::size_t left = static_cast<std::size_t>(end_ - at_);
        const char* stop = static_cast<const char*>(std::memchr(at_, '\0', left));
        const char* textEnd = stop != nullptr ? stop : end_;
        const std::size_t length = static_cast<std::size_t>(textEnd - at_);
        const char* equals = static_cast<const char*>(std::memchr(at_, '=', length));
        const char* keyEnd = equals != nullptr ? equals : textEnd;
        copyCut(text.key, sizeof text.key, at_, static_cast<std::size_t>(keyEnd - at_));
        if (equals != nullptr)
            copyCut(text.value, sizeof text.value, equals + 1,
                    static_cast<std::size_t>(textEnd - equals - 1));
        else
            text.value[0] = '\0';
        at_ = stop != nullptr ? stop + 1 : end_;
        return true;
    }

private:
    const char* at_;
    const char* end_;
};

long readCount(const char* value)
{
    return std::strtol(value, nullptr, 10);
}

float readFloat(const char* value)
{
    return cLocale() != nullptr ? strtof_l(value, nullptr, cLocale()) : 0.0f;
}

void applyFloat(VstParameterHandler* handler, const ProgramText& text)
{
    const long index = handler->getParameterIndex(text.key);
    if (index == -1)
        error("Parameter %s not recognized by VST\n", text.key);
    else
        handler->setParameter(index, readFloat(text.value));
}

void applyString(VstParameterHandler* handler, const ProgramText& text, ProgramSelection* selection)
{
    if (selection != nullptr && std::strcmp(text.key, kTaalKey) == 0)
    {
        selection->hasTaal = true;
        std::memcpy(selection->taal, text.value, sizeof selection->taal);
        return;
    }
    if (selection != nullptr && std::strcmp(text.key, kPhraseKey) == 0)
    {
        selection->hasPhrase = true;
        std::memcpy(selection->phrase, text.value, sizeof selection->phrase);
        return;
    }
    const long index = handler->getStringParameterIndex(text.key);
    if (index == -1)
        error("Parameter %s not recognized by VST\n", text.key);
    else
        handler->setStringParameter(index, text.value);
}

// Appends key=value to data at size, cut to a factory text's length.
void appendText(char* data, int32_t& size, const char* key, const char* value)
{
    char text[kFactoryTextSize];
    const int n = snprintf(text, sizeof text, "%s%s", key, value);
    const int kept = n < 0 ? 0 : (n < kFactoryTextSize ? n : kFactoryTextSize - 1);
    std::memcpy(data + size, text, static_cast<std::size_t>(kept) + 1);
    size += kept + 1;
}

VstProgram* factoryProgram(const RKxTL* taal, const TaalPhrase* phrase)
{
    char name[sizeof VstProgram::name];
    snprintf(name, sizeof name, "%s-%s", taal->name, phrase->name);
    char data[4 * kFactoryTextSize];
    int32_t size = 0;
    appendText(data, size, "FLOAT_COUNT=0", "");
    appendText(data, size, "STRING_COUNT=2", "");
    appendText(data, size, "SPR_RK_TAAL=", taal->name);
    appendText(data, size, "SPR_RK_PHRASE=", phrase->name);
    return new VstProgram(name, data, size);
}

} // namespace

void appendProgram(VstProgramList* list, VstProgram* program, int32_t firstIndex)
{
    if (list == nullptr || program == nullptr)
        return;
    VstProgramNode* node = list->append(program);
    int32_t position = 0;
    for (const VstProgramNode* n = list->first(); n != node; n = n->next)
        ++position;
    node->index = firstIndex + position;
}

VstProgram* findProgram(VstProgramList* list, const char* name)
{
    if (list == nullptr || name == nullptr)
        return nullptr;
    for (VstProgramNode* node = list->first(); node != nullptr; node = node->next)
        if (node->item != nullptr && std::strncmp(node->item->name, name, 200) == 0)
            return node->item;
    return nullptr;
}

void applyProgramData(VstParameterHandler* handler, const char* data, int32_t size,
                      ProgramSelection* selection)
{
    if (handler == nullptr || data == nullptr || size < 1)
        return;
    ProgramReader reader(data, size);
    ProgramText text;
    if (!reader.next(text))
        return;
    if (std::strcmp(text.key, "FLOAT_COUNT") == 0)
        for (long n = readCount(text.value); n > 0 && reader.next(text); --n)
            applyFloat(handler, text);
    // Whatever the first text was, the next one is taken as the string count.
    if (!reader.next(text))
        return;
    if (std::strcmp(text.key, "STRING_COUNT") == 0)
        for (long m = readCount(text.value); m > 0 && reader.next(text); --m)
            applyString(handler, text, selection);
}

void makeFactoryPrograms(const RKxBN* book, VstProgramManager& manager)
{
    if (book == nullptr)
        return;
    forEachItem<RKxTL>(book->taals,
                       [&](RKxTL* taal)
                       {
                           forEachItem<TaalPhrase>(&taal->phrases,
                                                   [&](TaalPhrase* phrase)
                                                   {
                                                       VstProgram* program =
                                                           factoryProgram(taal, phrase);
                                                       if (manager.current == nullptr)
                                                       {
                                                           manager.current = program;
                                                           manager.currentIndex = 0;
                                                           return;
                                                       }
                                                       if (manager.programs == nullptr)
                                                           manager.programs = new VstProgramList;
                                                       appendProgram(manager.programs, program, 1);
                                                   });
                       });
}
