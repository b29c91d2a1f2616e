// A laya: a tempo range, from its minimum to the next laya's.
#pragma once

class RKxLyD
{
public:
    // Copies of the texts; both tempos start at minTempo.
    RKxLyD(const char* id, const char* name, int minTempo);
    virtual ~RKxLyD();

    RKxLyD(const RKxLyD&) = delete;
    RKxLyD& operator=(const RKxLyD&) = delete;

    char* id;
    char* name;
    int minTempo;
    int maxTempo;
};
