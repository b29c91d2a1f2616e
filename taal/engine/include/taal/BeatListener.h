// What the phrase player reports, and to whom: every beat as it starts, the clearing
// report of the fastest tempos, and every change of taal or phrase.
#pragma once

struct t_symbol;
class RKxTL;
class TaalPhrase;

class BeatListener
{
public:
    // beatNumber counts the beats of the cycle from 1. slotLabel is the phrase's label
    // of the beat's first slot; symbolCache that slot's entry of the phrase's symbol
    // cache, which the listener may fill; label the beat's label ("" at the tempos that
    // report beats without their labels).
    virtual void beat(int beatNumber, const char* slotLabel, t_symbol** symbolCache,
                      const char* label) = 0;
    // No beat: the display is to be cleared.
    virtual void stop() = 0;
    // phrase, one of taal's phrases, is selected or has started to play.
    virtual void taalChanged(RKxTL* taal, TaalPhrase* phrase) = 0;
    virtual ~BeatListener() = default;
};
