#include "taal/TaalCatalogue.h"

#include <cstdlib>

#include "TaalCatalogueData.h"
#include "structtext/decodeFromAlpha.h"
#include "structtext/strutil.h"
#include "taal/RKxBN.h"

DecodedTaalCatalogue::DecodedTaalCatalogue() : text_(nullptr), length_(0)
{
    int n = 0;
    text_ = decodeFromAlpha(reinterpret_cast<const unsigned char*>(kTaalCatalogueLetters),
                            kTaalCatalogueLetterCount, &n);
    length_ = text_ != nullptr ? static_cast<std::size_t>(n) : 0;
}

DecodedTaalCatalogue::~DecodedTaalCatalogue()
{
    secureZero(text_, length_);
    std::free(text_);
}

const char* DecodedTaalCatalogue::text() const
{
    return text_ != nullptr ? text_ : "";
}

std::size_t DecodedTaalCatalogue::length() const
{
    return length_;
}

void loadTaalCatalogue(RKxBN& book)
{
    const DecodedTaalCatalogue catalogue;
    book.load(catalogue.text());
}
