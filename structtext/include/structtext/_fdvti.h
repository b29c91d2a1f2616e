// An integer leaf of the value tree.
#pragma once

#include <cstdint>

#include "structtext/_fdvt.h"

class _fdvti : public _fdvt
{
public:
    _fdvti(const char* name, int value);

    bool isInt() const override;
    bool getInt(int* out) const override;
    bool getLong(long* out) const override;
    bool getFloat(float* out) const override;
    bool getDouble(double* out) const override;
    bool getString(char** out) const override;
    _fdvt* clone(const char* newName) const override;

    std::int32_t value;

protected:
    void exportValue(ExportContext& context) const override;
};
