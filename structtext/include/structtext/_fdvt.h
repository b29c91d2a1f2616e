// A leaf of the value tree: an integer, a real number or a text.
#pragma once

#include "structtext/_fdv.h"

// Every getter writes its out value, also when it fails (0, 0.0 or null).
class _fdvt : public _fdv
{
public:
    explicit _fdvt(const char* name);

    bool isTerminal() const override;

    virtual bool isInt() const;
    virtual bool isReal() const;
    virtual bool isString() const;
    virtual bool getInt(int* out) const = 0;
    // A 32-bit value, widened.
    virtual bool getLong(long* out) const = 0;
    virtual bool getFloat(float* out) const = 0;
    virtual bool getDouble(double* out) const = 0;
    // The node's own text, not a copy.
    virtual bool getString(char** out) const = 0;

    // name=value, and a newline in multi-line mode.
    void exportAsFieldValue(ExportContext& context) override;
    // A new terminal of the same kind and value under a private copy of newName
    // (null stays null); the caller owns it.
    virtual _fdvt* clone(const char* newName) const = 0;

protected:
    // The value as struct text that reads back as the same kind and value.
    virtual void exportValue(ExportContext& context) const = 0;
};
