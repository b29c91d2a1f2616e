// Base of every object known by a name; owns a private copy of it.
#pragma once

class NamedObj
{
public:
    // name may be null and then stays null.
    explicit NamedObj(const char* name);
    virtual ~NamedObj();

    NamedObj(const NamedObj&) = delete;
    NamedObj& operator=(const NamedObj&) = delete;

    char* name;
};
