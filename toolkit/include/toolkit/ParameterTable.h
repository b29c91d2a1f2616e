// A generator's float parameters as one table of rows: each row the key a host
// addresses it by, the descriptor it shows, and the role that says what the row
// sets. A generator fills its table and dispatches on the role; the table answers
// the lookups by index and by key.
#pragma once

#include <cstddef>
#include <cstring>

#include "toolkit/ParameterDescriptor.h"

template <class Role> struct ParameterRow
{
    const char* key;
    ParameterDescriptor descriptor; // its index is the row's, filled in by describe
    Role role;
};

template <class Role> class ParameterTable
{
public:
    template <std::size_t N>
    constexpr ParameterTable(const ParameterRow<Role> (&rows)[N]) : rows_(rows), count_(N)
    {
    }

    long count() const { return static_cast<long>(count_); }
    bool has(long index) const { return index >= 0 && index < count(); }
    // The row of an index that has one.
    const ParameterRow<Role>& operator[](long index) const { return rows_[index]; }
    // The index of the row with this key; -1 for none (and for a null key).
    long find(const char* key) const
    {
        if (key != nullptr)
            for (long i = 0; i < count(); ++i)
                if (std::strcmp(rows_[i].key, key) == 0)
                    return i;
        return -1;
    }
    // The rows' descriptors, each with its index, into count() records.
    void describe(ParameterDescriptor* descriptors) const
    {
        for (long i = 0; i < count(); ++i)
        {
            descriptors[i] = rows_[i].descriptor;
            descriptors[i].index = static_cast<int16_t>(i);
        }
    }

private:
    const ParameterRow<Role>* rows_;
    std::size_t count_;
};
