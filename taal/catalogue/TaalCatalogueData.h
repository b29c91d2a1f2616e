// The taal catalogue as the build carries it: letter pairs of its text.
#pragma once

extern const char kTaalCatalogueLetters[];
extern const int kTaalCatalogueLetterCount;
