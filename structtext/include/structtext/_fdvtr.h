// A real-number leaf of the value tree.
#pragma once

#include "structtext/_fdvt.h"

class _fdvtr : public _fdvt
{
public:
    _fdvtr(const char* name, double value);

    bool isReal() const override;
    bool getInt(int* out) const override;
    bool getLong(long* out) const override;
    bool getFloat(float* out) const override;
    bool getDouble(double* out) const override;
    bool getString(char** out) const override;
    _fdvt* clone(const char* newName) const override;

    double value;

protected:
    void exportValue(ExportContext& context) const override;
};
