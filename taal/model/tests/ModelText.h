// Pictures of the taal model, for comparing what a text reads into.
#pragma once

#include <string>
#include <vector>

class list;
class RKxBoL;
class TaalPhrase;

namespace taaltest
{

// "name[tap/gain;tap/gain]" with "-" for a slot without a tap, gains as "%g".
std::string bolText(const RKxBoL* bol);
// The slots of a phrase: "bol/gain" ("~" for no bol, "/gain" only when it is not 1).
std::vector<std::string> slotTexts(const TaalPhrase& phrase);
std::vector<std::string> labelTexts(const TaalPhrase& phrase);
// The names of a list of named objects, front to back.
std::vector<std::string> names(const list* l);

// Clears the console and stops its echo.
void quietConsole();

} // namespace taaltest
