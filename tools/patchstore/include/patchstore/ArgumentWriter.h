// The object arguments that make tolvexbox build a stored patch.
#pragma once

#include <string>
#include <vector>

// Two letters per byte, 'A' plus the high nibble, then 'A' plus the low one.
std::string encodeArgument(const std::string& bytes);

// The key text enciphered with the build's argument key and coded; empty when the key
// is not 8 to 56 characters or holds a NUL.
std::string encipherArgument(const std::string& key);

// The three symbols: a first one that is not read, the coded name, the coded and
// enciphered key. Empty when the key is unusable.
std::vector<std::string> objectArguments(const std::string& name, const std::string& key);
