// The two indexes of the taals: by style then category, and by name then category.
// They hold the taals without owning them.
#pragma once

#include "structtext/list.h"
#include "toolkit/NamedObj.h"

// A style and its categories.
class TaalGroup : public NamedObj
{
public:
    explicit TaalGroup(const char* style);
    ~TaalGroup() override;

    list subGroups; // of TaalSubGroup, owned, sorted by name
};

// The taals of one style and category, sorted by unique name.
class TaalSubGroup : public NamedObj
{
public:
    explicit TaalSubGroup(const char* category);

    list taals;
};

// A taal name: its categories, then every taal of that name.
class TaalNameGroup : public NamedObj
{
public:
    explicit TaalNameGroup(const char* taalName);
    ~TaalNameGroup() override;

    list subGroups; // of TaalNameSubGroup, owned, sorted by name
    list taals;     // sorted by unique name
};

// The taals of one name and category, sorted by unique name.
class TaalNameSubGroup : public NamedObj
{
public:
    explicit TaalNameSubGroup(const char* category);

    list taals;
};
