// The layas of the definitions, sorted by minimum tempo.
#pragma once

#include "structtext/list.h"

class RKxLyD;

class LayaList : public list
{
public:
    LayaList();
    // Deletes the layas.
    ~LayaList();

    // The smallest and largest minimum tempo; 9999 and 0 when there is no laya.
    int minimum;
    int maximum;
};
