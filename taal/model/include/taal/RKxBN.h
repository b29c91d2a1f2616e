// The definitions book: every taal, phrase, bol, tap and laya of a definitions text.
#pragma once

#include "toolkit/NamedObj.h"

class _fdvs;
class LayaList;
class list;
class RKxBoLM;
class RKxTL;

class RKxBN : public NamedObj
{
public:
    // An empty book; its name is the stream name of the definitions' messages.
    explicit RKxBN(const char* name);
    ~RKxBN() override;

    // Reads a definitions text, once. A text that is not struct text leaves the
    // book empty (the reader's messages name the book); an absent root block
    // leaves its part null.
    void load(const char* text);
    // The first taal of that unique name, or null.
    RKxTL* findTaal(const char* uniqueName) const;

    list* taals;       // of RKxTL, sorted by unique name
    list* instruments; // always empty
    RKxBoLM* bols;
    list* taps; // of Tap
    LayaList* tempos;
    list* styleIndex;   // of TaalGroup
    list* nameIndex;    // of TaalNameGroup
    RKxTL* defaultTaal; // not owned: the first taal marked is_default, or null
};

// The root block of a struct text, or null when it does not parse; the caller
// deletes it. The text is read where it stands, without a copy.
_fdvs* parseDefinitions(const char* text, const char* streamName);
