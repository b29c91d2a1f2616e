#include "taal/TaalIndex.h"

TaalGroup::TaalGroup(const char* style) : NamedObj(style) {}

TaalGroup::~TaalGroup()
{
    subGroups.deleteItems<TaalSubGroup>();
}

TaalSubGroup::TaalSubGroup(const char* category) : NamedObj(category) {}

TaalNameGroup::TaalNameGroup(const char* taalName) : NamedObj(taalName) {}

TaalNameGroup::~TaalNameGroup()
{
    subGroups.deleteItems<TaalNameSubGroup>();
}

TaalNameSubGroup::TaalNameSubGroup(const char* category) : NamedObj(category) {}
