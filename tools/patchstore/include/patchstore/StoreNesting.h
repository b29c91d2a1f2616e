// The stored patches that the entries of a store build through their tolvexbox boxes,
// so that a store in which an entry builds itself is refused before it is written.
#pragma once

#include <string>
#include <utility>
#include <vector>

class _fdv;

// The names (decoded from their second argument) of the entries that the tolvexbox
// boxes of a description build, at every level and in every subpatcher.
std::vector<std::string> nestedEntries(const _fdv* description);

// An entry that builds itself, directly or through others; empty when none
// does. Each entry: its name and the names its boxes build (those the store does not
// hold build nothing).
std::string
selfBuildingEntry(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries);
