// A block of the value tree: an ordered list of named children that it owns.
#pragma once

#include "structtext/_fdv.h"
#include "structtext/list.h"

class _fdvt;

class _fdvs : public _fdv
{
public:
    // Takes over the items of fields (null: none) as children, in order; the
    // nodes of fields stay with the caller.
    _fdvs(const char* name, const list* fields);
    // Deletes the children front to back.
    ~_fdvs() override;

    bool isStruct() const override;
    // One line when the block has fewer than five children and none of its first
    // five is a block; otherwise the children stand on lines of their own.
    void exportAsFieldValue(ExportContext& context) override;

    // Names compare exactly; a child without a name never matches.

    // The first child of that name, or null.
    _fdv* findField(const char* name) const;
    // The first child of that name when it is a terminal; otherwise out is null.
    bool getTerminal(const char* name, _fdvt** out) const;
    // Through the first terminal of that name; out is left alone when there is none.
    bool getString(const char* name, char** out) const;
    bool getLong(const char* name, long* out) const;
    // The first child of that name when it is a block; otherwise out is null.
    bool getStruct(const char* name, _fdvs** out) const;
    // Appends every child of that name to out, in order; the struct keeps them.
    void collectFields(const char* name, list& out) const;

    list fields;
};
