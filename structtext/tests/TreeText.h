// A one-line picture of a value tree, for comparing parse results.
#pragma once

#include <string>

class _fdv;

// Blocks as name{child child}, then name=5 for integers, name=2.5r for reals and
// name="text" (bytes outside 32..126 as \xHH) or name=null for texts.
std::string treeText(const _fdv* node);

// A text's bytes as treeText shows them, in quotes; null as null.
std::string quotedText(const char* text);
