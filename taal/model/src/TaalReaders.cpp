#include "taal/TaalReaders.h"

#include "EntryKeys.h"
#include "host/console.h"
#include "structtext/_fdvs.h"
#include "taal/DefinitionLists.h"
#include "taal/RKxLyD.h"
#include "taal/RKxTL.h"
#include "taal/TaalIndex.h"
#include "taal/TaalPhrase.h"

namespace
{

// The group of that name in groups, made and inserted by name when missing.
template <class Group> Group* groupNamed(list* groups, const char* name)
{
    Group* group = findByName<Group>(groups, name);
    if (group == nullptr)
    {
        group = new Group(name);
        insertSortedByName(groups, group, true);
    }
    return group;
}

void index(RKxTL* taal, list* styleIndex, list* nameIndex)
{
    TaalGroup* style = groupNamed<TaalGroup>(styleIndex, taal->style);
    insertSortedByName(&groupNamed<TaalSubGroup>(&style->subGroups, taal->category)->taals, taal,
                       true);
    TaalNameGroup* named = groupNamed<TaalNameGroup>(nameIndex, taal->taalName);
    insertSortedByName(&named->taals, taal, true);
    insertSortedByName(&groupNamed<TaalNameSubGroup>(&named->subGroups, taal->category)->taals,
                       taal, true);
}

} // namespace

list* readTaals(const _fdvs* block, const RKxBoLM* bols, list** styleIndex, list** nameIndex,
                const LayaList* layas)
{
    list* taals = new list;
    *styleIndex = new list;
    *nameIndex = new list;
    for (const _fdvs* entry : entriesLastFirst(block, "taal"))
    {
        RKxTL* taal = readTaal(entry, bols, layas);
        if (taal == nullptr)
            continue;
        insertSortedByName(taals, taal, true);
        index(taal, *styleIndex, *nameIndex);
    }
    return taals;
}

RKxTL* readTaal(const _fdvs* entry, const RKxBoLM* bols, const LayaList* layas)
{
    if (entry == nullptr || optionalInteger(*entry, "test_only", 0) != 0)
        return nullptr;
    const char* name;
    long beats;
    const char* description;
    const char* style;
    const char* category;
    if (!readTextKey(*entry, "name", &name) || !readIntegerKey(*entry, "beats", &beats) ||
        !readTextKey(*entry, "description", &description) ||
        !readTextKey(*entry, "style", &style) || !readTextKey(*entry, "category", &category))
        return nullptr;
    char uniqueName[256];
    taalUniqueName(style, name, category, uniqueName);
    RKxTL* taal = new RKxTL(uniqueName, name, style, category, static_cast<int>(beats), description,
                            optionalText(*entry, "divisions"), optionalText(*entry, "structure"),
                            optionalInteger(*entry, "is_default", 0) != 0);
    readPhrases(taal, entry, bols, layas);
    return taal;
}

void readPhrases(RKxTL* taal, const _fdvs* entry, const RKxBoLM* bols, const LayaList* layas)
{
    for (const _fdvs* phraseEntry : entriesInTextOrder(entry, "phrase"))
        if (TaalPhrase* phrase = readPhrase(phraseEntry, taal->name, taal->beats, bols, layas))
            insertPhraseByLaya(&taal->phrases, phrase);
    if (itemCount(&taal->phrases) == 0)
    {
        error("No phrases in taal %s", taal->name);
        taal->defaultPhrase = -1;
        return;
    }
    int position = 0;
    taal->defaultPhrase = 0;
    forEachItem<TaalPhrase>(&taal->phrases,
                            [&](TaalPhrase* phrase)
                            {
                                phrase->index = position;
                                if (phrase->isMain)
                                    taal->defaultPhrase = position;
                                ++position;
                            });
}

void insertPhraseByLaya(list* phrases, TaalPhrase* phrase)
{
    for (list* node = phrases; node->next != nullptr; node = node->next)
    {
        const TaalPhrase* p = static_cast<const TaalPhrase*>(node->item);
        if (p->laya != nullptr && phrase->laya != nullptr &&
            p->laya->minTempo > phrase->laya->minTempo)
        {
            node->prepend(phrase);
            return;
        }
    }
    phrases->append(phrase);
}
