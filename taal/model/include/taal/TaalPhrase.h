// A phrase: one way of playing a taal's cycle, laid out on beats x divisions slots.
#pragma once

#include "toolkit/NamedObj.h"

struct t_symbol;
class _fdvs;
class LayaList;
class list;
class ParsedBeatSequence;
class RKxBoL;
class RKxBoLM;
class RKxLyD;

// A phrase of more slots than this is not read (the layout of bol counts that
// share no factor grows fast): its text is taken as a mistake.
constexpr long kMaxPhraseSlots = 65536;
// The display text, its terminating zero included, holds at most this many bytes.
constexpr int kDisplayTextSize = 4016;

class TaalPhrase
{
public:
    // beats x divisions silent slots at gain 1.0, without labels; every other
    // field empty (texts "", counts -1, no laya).
    TaalPhrase(const char* name, int beats, int divisions);
    ~TaalPhrase();

    TaalPhrase(const TaalPhrase&) = delete;
    TaalPhrase& operator=(const TaalPhrase&) = delete;

    // The bols of the slots in a line, beats separated by " | "; built when the
    // phrase is read, so that no two threads ever build it at once.
    const char* getDisplayText();

    char* name;
    int slotCount;
    int divisions;       // slots per beat
    RKxBoL** bols;       // per slot, not owned; null makes the slot silent
    float* gains;        // per slot
    char* divisionsText; // as written, "" when absent; read by nothing here
    char* structureText; // as written, "" when absent; read by nothing here
    char** labels;       // per slot, owned
    // Per beat, the beat's label for the beat reports: new[] texts that the phrase
    // player fills on first use and the phrase frees.
    char** labelCache;
    // Per slot, the host symbol of the slot's label, kept by the beat listener.
    t_symbol** symbolCache;
    char* displayText;
    int maxTapsPerBol; // -1 until the phrase player computes it
    int index;         // position in the taal; -1 until numbered
    int isMain;
    RKxLyD* laya; // not owned; may be null
};

// A phrase entry of a taal of taalBeats beats: name and content texts, laya_id,
// divisions and structure texts and main_of_taal. Null, without a message of its
// own, when name or content is missing, the content does not parse or has another
// number of beats; a phrase of more than kMaxPhraseSlots slots is refused with a
// console error naming it and the taal.
TaalPhrase* readPhrase(const _fdvs* entry, const char* taalUniqueName, int taalBeats,
                       const RKxBoLM* bols, const LayaList* layas);

// One entry of the set of bol counts that computeDivisions keeps.
class BolCount : public NamedObj
{
public:
    BolCount(int count, const char* text);

    int count;
};

// Slots per beat: starting from 1, multiplied by every distinct bol count, largest
// first, that does not divide it yet. Capped above kMaxPhraseSlots, so that it
// never overflows.
void computeDivisions(ParsedBeatSequence* parse);
void insertSortedByCount(list* l, BolCount* entry, bool ascending);
// The laya's own block first, then the default bols; null when neither has it.
RKxBoL* findPhraseBol(const RKxBoLM* bols, const RKxLyD* laya, const char* name);
