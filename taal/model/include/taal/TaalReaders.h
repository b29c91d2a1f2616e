// Readers of the "taals" block of the definitions and of each taal's phrases.
#pragma once

class _fdvs;
class LayaList;
class list;
class RKxBoLM;
class RKxTL;
class TaalPhrase;

// The "taal" entries, visited last to first, sorted by unique name, with both
// indexes (lists of TaalGroup and TaalNameGroup, empty when no taal is read).
list* readTaals(const _fdvs* block, const RKxBoLM* bols, list** styleIndex, list** nameIndex,
                const LayaList* layas);
// A taal entry, or null (without a message) when test_only is nonzero or name,
// beats, description, style or category is missing. A taal left without phrases
// is kept, with the console error "No phrases in taal NAME".
RKxTL* readTaal(const _fdvs* entry, const RKxBoLM* bols, const LayaList* layas);
// The entry's "phrase" blocks in text order, in phrase order; numbers them and
// picks the default phrase (the last marked main, else the first).
void readPhrases(RKxTL* taal, const _fdvs* entry, const RKxBoLM* bols, const LayaList* layas);
// Before the first phrase P such that both have a laya and P's minimum tempo is
// greater; otherwise at the end.
void insertPhraseByLaya(list* phrases, TaalPhrase* phrase);
