// A text leaf of the value tree.
#pragma once

#include "structtext/_fdvt.h"

class _fdvts : public _fdvt
{
public:
    // Keeps a private copy of text; null stays null.
    _fdvts(const char* name, const char* text);
    ~_fdvts() override;

    bool isString() const override;
    bool getInt(int* out) const override;
    bool getLong(long* out) const override;
    bool getFloat(float* out) const override;
    bool getDouble(double* out) const override;
    bool getString(char** out) const override;
    _fdvt* clone(const char* newName) const override;

    // Owned, NUL-terminated, may be null; freed with free().
    char* text;

protected:
    void exportValue(ExportContext& context) const override;
};
