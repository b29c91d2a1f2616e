/*
 * Builds the vocabulary of a book, its taps, bols and layas, from parsed blocks. Taps have to be
 * read first, because a bol slot looks its tap up by name in that list and then points at the same
 * Tap object. Entries that lack a needed key or have a slot count out of range are dropped without
 * a message, and the rest of the block is still read. Layas are first sorted by minimum tempo, and
 * their upper ends follow from that order.
 */
#include "taal/VocabularyReaders.h"

#include <string>

#include "EntryKeys.h"
#include "Texts.h"
#include "structtext/_fdvs.h"
#include "taal/DefinitionLists.h"
#include "taal/GainStep.h"
#include "taal/LayaList.h"
#include "taal/RKxBoL.h"
#include "taal/RKxBoLM.h"
#include "taal/RKxBoLoL.h"
#include "taal/RKxLyD.h"
#include "taal/Tap.h"

namespace
{

Tap* readTap(const _fdvs& entry)
{
    const char* name;
    const char* soundFile;
    const char* instrument;
    if (!readTextKey(entry, "n", &name) || !readTextKey(entry, "sf", &soundFile) ||
        !readTextKey(entry, "i", &instrument))
        return nullptr;
    float p = 0.0f;
    if (!readNumberKey(entry, "p", &p))
        p = 0.0f;
    return new Tap(name, soundFile, instrument, p);
}

// Slot k of the bol from item k of t: "TAP" or "TAP/STEP".
void fillSlot(RKxBoL& bol, int k, const std::string& item, const list* taps)
{
    // For "ge/-3" the slash is at 2, which gives the name "ge" and the step text "-3". Without a
    // slash find returns npos, so substr takes the whole item and the gain is left as it was.
    const std::size_t slash = item.find('/');
    const std::string tapName = item.substr(0, slash);
    if (slash != std::string::npos)
        bol.gains[k] = gainOfStepText(item.c_str() + slash + 1);
    // The gain is already set at this point, so an item with an unknown tap name leaves a slot
    // without a tap that still has its gain.
    Tap* tap = findByName<Tap>(taps, tapName.c_str());
    if (tap == nullptr || k >= kMaxBolTaps)
        return;
    bol.taps[k] = tap;
    bol.instrument.names[k] = copyText(tap->instrument);
}

RKxBoL* readBol(const _fdvs& entry, const list* taps)
{
    long slots;
    const char* name;
    const char* t;
    if (!readIntegerKey(entry, "s", &slots) || !readTextKey(entry, "n", &name) ||
        !readTextKey(entry, "t", &t))
        return nullptr;
    // Checked while still a long, since the cast to int below could turn a huge count into a small
    // one.
    if (slots < 0 || slots > kMaxBolSlots)
        return nullptr;
    RKxBoL* bol = new RKxBoL(name, static_cast<int>(slots));
    const std::string text = t;
    std::size_t start = 0;
    for (int k = 0; k < bol->tapCount; ++k)
    {
        const std::size_t end = text.find(';', start);
        fillSlot(*bol, k, text.substr(start, end - start), taps);
        // The last item has to end the loop: npos + 1 wraps to 0, and the remaining slots would
        // read the text again from its front.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return bol;
}

} // namespace

list* readTaps(const _fdvs* block)
{
    list* taps = new list;
    for (const _fdvs* entry : entriesLastFirst(block, "tap"))
        if (Tap* tap = readTap(*entry))
            taps->append(tap);
    return taps;
}

list* readBols(const _fdvs* block, const list* taps)
{
    list* bols = new list;
    for (const _fdvs* entry : entriesLastFirst(block, "bol"))
        if (RKxBoL* bol = readBol(*entry, taps))
            bols->append(bol);
    return bols;
}

RKxBoLM* readBolMap(const _fdvs* block, const list* taps)
{
    list* layaBols = new list;
    for (const _fdvs* entry : entriesLastFirst(block, "laya_specific_bols"))
    {
        const char* layaId;
        if (!readTextKey(*entry, "laya_id", &layaId))
            continue;
        insertSortedByName(layaBols, new RKxBoLoL(layaId, readBols(entry, taps)), true);
    }
    return new RKxBoLM(readBols(block, taps), layaBols);
}

list* readInstruments(const _fdvs*)
{
    return new list;
}

RKxLyD* readLaya(const _fdvs* entry)
{
    const char* id;
    const char* name;
    long minTempo;
    if (entry == nullptr || !readTextKey(*entry, "id", &id) ||
        !readTextKey(*entry, "name", &name) || !readIntegerKey(*entry, "min", &minTempo))
        return nullptr;
    return new RKxLyD(id, name, static_cast<int>(minTempo));
}

LayaList* readLayas(const _fdvs* block)
{
    LayaList* layas = new LayaList;
    for (const _fdvs* entry : entriesLastFirst(block, "tempo"))
        if (RKxLyD* laya = readLaya(entry))
            insertSortedByMinimum(layas, laya, true);
    // Each laya reaches to the next one's minimum; the last one is a single tempo.
    for (list* node = layas; node->next != nullptr; node = node->next)
    {
        RKxLyD* laya = static_cast<RKxLyD*>(node->item);
        if (laya->minTempo < layas->minimum)
            layas->minimum = laya->minTempo;
        if (laya->maxTempo > layas->maximum)
            layas->maximum = laya->maxTempo;
        // With minimums 30 and 160 the first laya becomes 30-160. The next node must itself have a
        // next, or it is the closing node, which holds no item.
        if (node->next->next != nullptr)
            laya->maxTempo = static_cast<RKxLyD*>(node->next->item)->minTempo;
    }
    return layas;
}

void insertSortedByMinimum(list* l, RKxLyD* laya, bool ascending)
{
    insertSorted(l, laya, ascending,
                 [](const RKxLyD* e, const RKxLyD* item)
                 {
                     // Compared, not subtracted: tempos far apart must not overflow.
                     return (e->minTempo > item->minTempo) - (e->minTempo < item->minTempo);
                 });
}
