// The taal catalogue that the taal plug-in ships, carried encoded inside it.
#pragma once

#include <cstddef>

class RKxBN;

// The catalogue's definitions text for as long as this lives; the memory that held
// it is overwritten with zeros when it goes.
class DecodedTaalCatalogue
{
public:
    DecodedTaalCatalogue();
    ~DecodedTaalCatalogue();

    DecodedTaalCatalogue(const DecodedTaalCatalogue&) = delete;
    DecodedTaalCatalogue& operator=(const DecodedTaalCatalogue&) = delete;

    // The text, NUL-terminated; "" when it could not be decoded.
    const char* text() const;
    std::size_t length() const;

private:
    char* text_;
    std::size_t length_;
};

// Decodes the catalogue into book (RKxBN::load) and clears the decoded text.
void loadTaalCatalogue(RKxBN& book);
