#include "RkDefinitions.h"

#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <string>

#include "taal/RKI.h"
#include "taal/RKxBN.h"

namespace rktest
{

namespace
{

std::string& definitions()
{
    static std::string text;
    return text;
}

void loadTestDefinitions(RKxBN& book)
{
    book.load(definitions().c_str());
}

} // namespace

void useDefinitions(const std::string& text)
{
    definitions() = text;
    RKI::setTaalBookLoader(loadTestDefinitions);
}

void useTestDefinitions()
{
    static const testsupport::TempFolder folder;
    const std::string tap = folder.file("k.wav");
    testsupport::writeWave(tap, kTapFrames, 1, testsupport::steady(kTap));
    useDefinitions(
        "d {\n"
        "  tempos { tempo { id = \"f\" name = \"Fast\" min = 120 }\n"
        "           tempo { id = \"s\" name = \"Slow\" min = 30 }\n"
        "           tempo { id = \"m\" name = \"Medium\" min = 60 } }\n"
        "  taps { tap { n = \"k\" sf = \"" +
        tap +
        "\" i = \"drum\" } }\n"
        "  bols { bol { s = 1 n = \"\" t = \"\" } bol { s = 1 n = \"ka\" t = \"k\" }\n"
        "         bol { s = 1 n = \"ki_x\" t = \"k\" } }\n"
        "  taals {\n"
        "    taal { name = \"One\" beats = 4 style = \"T\" category = \"Basic\"\n"
        "           description = \"Four beats\" divisions = \"2+2\"\n"
        "      phrase { name = \"Fast\" laya_id = \"f\" content = \"ka; ka; ka; ka\" }\n"
        "      phrase { name = \"Medium\" laya_id = \"m\" main_of_taal = 1\n"
        "               content = \"ka; ki_x; ka; ka\" }\n"
        "      phrase { name = \"Slow\" laya_id = \"s\" content = \"ka; ka; ka; ka\" } }\n"
        "    taal { name = \"Free\" beats = 2 style = \"T\" category = \"Loose\"\n"
        "           description = \"Two beats\"\n"
        "      phrase { name = \"Open\" laya_id = \"s\" main_of_taal = 1 content = \"ka; ka\" }\n"
        "      phrase { name = \"Held\" content = \"ka; ka\" } }\n"
        "    taal { name = \"Tail\" beats = 2 style = \"T\" category = \"Mixed\"\n"
        "           description = \"\"\n"
        "      phrase { name = \"Plain\" content = \"ka; ka\" }\n"
        "      phrase { name = \"Quick\" laya_id = \"f\" main_of_taal = 1 content = \"ka; ka\" } "
        "}\n"
        "    taal { name = \"Empty\" beats = 3 style = \"T\" category = \"None\"\n"
        "           description = \"\"\n"
        "      phrase { name = \"Short\" content = \"ka\" } }\n"
        "  }\n"
        "}\n");
}

std::string letterPairs(const std::string& text)
{
    std::string code;
    for (unsigned char c : text)
    {
        code += static_cast<char>('A' + (c >> 4));
        code += static_cast<char>('A' + (c & 15));
    }
    return code;
}

} // namespace rktest
