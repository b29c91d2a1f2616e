// hostrun --taals: every taal the taal plug-in ships, with what its messages take.
#pragma once

#include <cstdio>
#include <string>

// A name as letter pairs, two capital letters a byte: 'A' plus its high four bits,
// then 'A' plus its low four.
std::string letter_pairs(const std::string& name);

// Each taal with its beats, the argument that selects it and the programs of its
// phrases, as lines to paste after "send TIME ID"; false when the catalogue could
// not be read.
bool print_taals(std::FILE* out);
