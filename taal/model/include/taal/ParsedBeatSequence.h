// What a phrase content parses into: beats in text order, each a sequence of bols.
#pragma once

#include "structtext/list.h"

// A stroke or a rest ("-") of a beat.
class ParsedBol
{
public:
    // A copy of name; a rest has the empty name and no step.
    ParsedBol(bool rest, const char* name, float step);
    ~ParsedBol();

    ParsedBol(const ParsedBol&) = delete;
    ParsedBol& operator=(const ParsedBol&) = delete;

    int rest;
    char* name;
    float step; // the gain step; 0.0 when none is written
};

class ParsedBeat
{
public:
    // A copy of label (null: none); takes over the items of bols, a list of
    // ParsedBol, whose nodes stay with the caller.
    ParsedBeat(const char* label, const list* bols);
    ~ParsedBeat();

    ParsedBeat(const ParsedBeat&) = delete;
    ParsedBeat& operator=(const ParsedBeat&) = delete;

    char* label;
    list bols;
    int count; // number of bols, at least 1
};

class ParsedBeatSequence
{
public:
    // One beat; divisions 1.
    explicit ParsedBeatSequence(ParsedBeat* first);
    ~ParsedBeatSequence();

    ParsedBeatSequence(const ParsedBeatSequence&) = delete;
    ParsedBeatSequence& operator=(const ParsedBeatSequence&) = delete;

    list beats; // of ParsedBeat
    // Slots per beat, set by computeDivisions.
    int divisions;
};
