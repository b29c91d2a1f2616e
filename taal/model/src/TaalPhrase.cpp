#include "taal/TaalPhrase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EntryKeys.h"
#include "Texts.h"
#include "host/console.h"
#include "structtext/_fdvs.h"
#include "structtext/strutil.h"
#include "taal/DefinitionLists.h"
#include "taal/GainStep.h"
#include "taal/LayaList.h"
#include "taal/ParsedBeatSequence.h"
#include "taal/RKxBoL.h"
#include "taal/RKxBoLM.h"
#include "taal/RKxBoLoL.h"
#include "taal/RKxLyD.h"
#include "taal/TaalReaderDriver.h"

namespace
{

// The display text under construction: every write stops at the end of the
// buffer, which keeps room for the terminating zero.
class DisplayWriter
{
public:
    DisplayWriter() : length(0) { text[0] = '\0'; }

    bool full() const { return length >= kLimit; }
    bool empty() const { return length == 0; }
    char last() const { return length > 0 ? text[length - 1] : '\0'; }
    void append(const char* piece, std::size_t n)
    {
        const std::size_t room = kLimit - length;
        const std::size_t count = n < room ? n : room;
        std::memcpy(text + length, piece, count);
        length += count;
        text[length] = '\0';
    }
    void append(const char* piece) { append(piece, std::strlen(piece)); }
    void cutTo(std::size_t at)
    {
        length = at;
        text[length] = '\0';
    }

    char text[kDisplayTextSize];
    std::size_t length;

private:
    static constexpr std::size_t kLimit = kDisplayTextSize - 1;
};

// A beat of one item that did not begin with a dash loses what followed the item.
void cutSingleItem(DisplayWriter& out, int items, bool dashFirst, std::size_t afterItem)
{
    if (items == 1 && !dashFirst)
        out.cutTo(afterItem);
}

char* buildDisplayText(const TaalPhrase& phrase)
{
    DisplayWriter out;
    int items = 0;
    bool dashFirst = false;
    std::size_t afterItem = 0;
    for (int s = 0; s < phrase.slotCount && !out.full(); ++s)
    {
        if (s > 0 && s % phrase.divisions == 0)
        {
            cutSingleItem(out, items, dashFirst, afterItem);
            out.append(" | ");
            items = 0;
            dashFirst = false;
        }
        else if (s > 0 && items >= 1 && out.last() == '-')
        {
            out.append(" ");
        }
        const char* shown = phrase.bols[s] != nullptr ? phrase.bols[s]->name : "-";
        const std::size_t n = std::strcspn(shown, "_");
        if (n > 0)
        {
            out.append(shown, n);
            ++items;
            afterItem = out.length;
        }
        else
        {
            if (!out.empty() && out.last() != ' ')
                out.append(" ");
            out.append("-");
            if (items == 0)
                dashFirst = true;
        }
    }
    cutSingleItem(out, items, dashFirst, afterItem);
    return trimdup(out.text);
}

// Copies a malloc'd text into an owned new[] text.
char* ownedTrimmedDisplay(const TaalPhrase& phrase)
{
    char* trimmed = buildDisplayText(phrase);
    char* owned = copyText(trimmed);
    std::free(trimmed);
    return owned;
}

RKxLyD* findLaya(const LayaList* layas, const char* id)
{
    RKxLyD* found = nullptr;
    forEachItem<RKxLyD>(layas,
                        [&](RKxLyD* laya)
                        {
                            if (found == nullptr && std::strcmp(laya->id, id) == 0)
                                found = laya;
                        });
    return found;
}

// "N" for the first slot of beat n, "N.D" for its slot d + 1; at most 9 characters.
char* slotLabel(int n, int d)
{
    char label[10];
    const int length = d == 0 ? std::snprintf(label, sizeof label, "%d", n)
                              : std::snprintf(label, sizeof label, "%d.%d", n, d + 1);
    return length >= 0 ? copyText(label) : copyText("");
}

int beatCount(const ParsedBeatSequence& parse)
{
    return itemCount(&parse.beats);
}

void layOut(TaalPhrase& phrase, const ParsedBeatSequence& parse, const RKxBoLM* bols)
{
    int b = 0;
    forEachItem<const ParsedBeat>(
        &parse.beats,
        [&](const ParsedBeat* beat)
        {
            const int n = b + 1;
            const int spacing = phrase.divisions / beat->count;
            // The beat's bols in turn, one every spacing slots: a walk of its list,
            // so that a beat of many bols is laid out in one pass.
            const list* next = &beat->bols;
            for (int d = 0; d < phrase.divisions; ++d)
            {
                const int slot = b * phrase.divisions + d;
                const char* name = "";
                float gain = 1.0f;
                if (d % spacing == 0)
                {
                    const ParsedBol* bol = static_cast<const ParsedBol*>(next->item);
                    next = next->next;
                    name = bol->name;
                    gain = gainOfStep(bol->step);
                }
                phrase.bols[slot] = findPhraseBol(bols, phrase.laya, name);
                phrase.gains[slot] = gain;
                phrase.labels[slot] =
                    d == 0 && beat->label != nullptr ? copyText(beat->label) : slotLabel(n, d);
            }
            ++b;
        });
}

} // namespace

TaalPhrase::TaalPhrase(const char* name, int beats, int divisions)
    : name(copyText(name)), slotCount(beats * divisions), divisions(divisions),
      bols(new RKxBoL*[slotCount]()), gains(new float[slotCount]), divisionsText(copyText("")),
      structureText(copyText("")), labels(new char*[slotCount]()), labelCache(new char*[beats]()),
      symbolCache(new t_symbol*[slotCount]()), displayText(nullptr), maxTapsPerBol(-1), index(-1),
      isMain(0), laya(nullptr)
{
    for (int s = 0; s < slotCount; ++s)
        gains[s] = 1.0f;
}

TaalPhrase::~TaalPhrase()
{
    const int beats = divisions > 0 ? slotCount / divisions : 0;
    for (int b = 0; b < beats; ++b)
        delete[] labelCache[b];
    delete[] labelCache;
    for (int s = 0; s < slotCount; ++s)
        delete[] labels[s];
    delete[] labels;
    delete[] symbolCache;
    delete[] bols;
    delete[] gains;
    freeText(displayText);
    freeText(structureText);
    freeText(divisionsText);
    freeText(name);
}

const char* TaalPhrase::getDisplayText()
{
    if (displayText == nullptr)
        displayText = ownedTrimmedDisplay(*this);
    return displayText;
}

BolCount::BolCount(int count, const char* text) : NamedObj(text), count(count) {}

void insertSortedByCount(list* l, BolCount* entry, bool ascending)
{
    insertSorted(l, entry, ascending,
                 [](const BolCount* e, const BolCount* item)
                 { return (e->count > item->count) - (e->count < item->count); });
}

void computeDivisions(ParsedBeatSequence* parse)
{
    list counts;
    forEachItem<const ParsedBeat>(&parse->beats,
                                  [&](const ParsedBeat* beat)
                                  {
                                      char text[16];
                                      std::snprintf(text, sizeof text, "%d", beat->count);
                                      if (findByName<BolCount>(&counts, text) == nullptr)
                                          insertSortedByCount(
                                              &counts, new BolCount(beat->count, text), false);
                                  });
    // In 64 bits and capped: once past the limit the phrase is refused anyway.
    std::int64_t divisions = 1;
    forEachItem<const BolCount>(&counts,
                                [&](const BolCount* entry)
                                {
                                    if (divisions <= kMaxPhraseSlots &&
                                        divisions % entry->count != 0)
                                        divisions *= entry->count;
                                });
    parse->divisions =
        static_cast<int>(divisions <= kMaxPhraseSlots ? divisions : kMaxPhraseSlots + 1);
    counts.deleteItems<BolCount>();
}

RKxBoL* findPhraseBol(const RKxBoLM* bols, const RKxLyD* laya, const char* name)
{
    if (bols == nullptr)
        return nullptr;
    if (laya != nullptr)
    {
        const RKxBoLoL* own = findByName<const RKxBoLoL>(bols->layaBols, laya->id);
        if (own != nullptr)
            if (RKxBoL* bol = findByName<RKxBoL>(own->bols, name))
                return bol;
    }
    return findByName<RKxBoL>(bols->defaultBols, name);
}

TaalPhrase* readPhrase(const _fdvs* entry, const char* taalUniqueName, int taalBeats,
                       const RKxBoLM* bols, const LayaList* layas)
{
    const char* name;
    const char* content;
    if (entry == nullptr || !readTextKey(*entry, "name", &name) ||
        !readTextKey(*entry, "content", &content))
        return nullptr;
    ParsedBeatSequence* parse = parsePhraseContent(content, name);
    if (parse == nullptr)
        return nullptr;
    computeDivisions(parse);
    const int beats = beatCount(*parse);
    if (beats != taalBeats)
    {
        delete parse;
        return nullptr;
    }
    const std::int64_t slots = static_cast<std::int64_t>(parse->divisions) * beats;
    if (slots > kMaxPhraseSlots)
    {
        error("Phrase %s of taal %s would have more than %ld slots", name,
              taalUniqueName != nullptr ? taalUniqueName : "", kMaxPhraseSlots);
        delete parse;
        return nullptr;
    }

    TaalPhrase* phrase = new TaalPhrase(name, beats, parse->divisions);
    const char* layaId;
    if (readTextKey(*entry, "laya_id", &layaId))
        phrase->laya = findLaya(layas, layaId);
    freeText(phrase->divisionsText);
    phrase->divisionsText = copyText(optionalText(*entry, "divisions"));
    freeText(phrase->structureText);
    phrase->structureText = copyText(optionalText(*entry, "structure"));
    phrase->isMain = optionalInteger(*entry, "main_of_taal", 0) != 0 ? 1 : 0;
    layOut(*phrase, *parse, bols);
    delete parse;
    phrase->getDisplayText();
    return phrase;
}
