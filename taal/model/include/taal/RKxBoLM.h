// The bol vocabulary: the default bols and the laya-specific blocks.
#pragma once

class list;

class RKxBoLM
{
public:
    // Takes over both lists; null gives an empty one.
    RKxBoLM(list* defaultBols, list* layaBols);
    virtual ~RKxBoLM();

    RKxBoLM(const RKxBoLM&) = delete;
    RKxBoLM& operator=(const RKxBoLM&) = delete;

    list* defaultBols; // of RKxBoL
    list* layaBols;    // of RKxBoLoL, sorted by laya id
};
