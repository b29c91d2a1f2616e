#include "taal/Instrument.h"

Instrument::Instrument(int count)
    : NamedObj(""), names(new char*[count > 0 ? count : 0]()), count(count > 0 ? count : 0)
{
}

Instrument::~Instrument()
{
    for (int k = 0; k < count; ++k)
        delete[] names[k];
    delete[] names;
    names = nullptr;
}
