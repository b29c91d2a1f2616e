#include "TaalList.h"

#include "taal/DefinitionLists.h"
#include "taal/RKxBN.h"
#include "taal/RKxTL.h"
#include "taal/TaalCatalogue.h"
#include "taal/TaalPhrase.h"

// The shared code that reads the catalogue asks which bundle it runs in; the
// runner is none of the plug-ins'.
extern const char* const kPluginBundleIdentifier;
const char* const kPluginBundleIdentifier = "org.vindrasol.hostrun";

std::string letter_pairs(const std::string& name)
{
    std::string pairs;
    for (unsigned char byte : name)
    {
        pairs += static_cast<char>('A' + (byte >> 4));
        pairs += static_cast<char>('A' + (byte & 15));
    }
    return pairs;
}

bool print_taals(std::FILE* out)
{
    RKxBN book("hostrun");
    loadTaalCatalogue(book);
    int taals = 0;
    forEachItem<RKxTL>(
        book.taals,
        [&](RKxTL* taal)
        {
            ++taals;
            std::fprintf(out, "%s: %d beats, %d phrase%s\n", taal->name, taal->beats,
                         taal->getPhraseCount(), taal->getPhraseCount() == 1 ? "" : "s");
            std::fprintf(out, "  st %s\n", letter_pairs(taal->name).c_str());
            int index = 0;
            forEachItem<TaalPhrase>(&taal->phrases,
                                    [&](TaalPhrase* phrase) {
                                        std::fprintf(out, "  spg \"%s-%s\"   # sph %d\n",
                                                     taal->name, phrase->name, index++);
                                    });
        });
    return taals > 0;
}
