// A node of the value tree that the struct text reader builds: a named field value.
#pragma once

#include "structtext/ExportAsFieldValueCapable.h"
#include "toolkit/NamedObj.h"

// Its only data is the owned copy of its name (null allowed) that it inherits. The
// kinds are told apart by the tests below and the typed getters of _fdvt, so writers
// of trees can walk any tree through the public fields without knowing the reader.
// Every node can write itself back as struct text (exportAsFieldValue). Names and texts
// are wiped as their nodes go: a tree may hold deciphered text.
class _fdv : public NamedObj, public ExportAsFieldValueCapable
{
public:
    explicit _fdv(const char* name);
    ~_fdv() override;

    // The name is owned: a copy would free it twice.
    _fdv(const _fdv&) = delete;
    _fdv& operator=(const _fdv&) = delete;

    virtual bool isTerminal() const;
    virtual bool isStruct() const;
};
