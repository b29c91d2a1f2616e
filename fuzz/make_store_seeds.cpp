// fuzz-store-seeds FOLDER NAME=DESCRIPTION...: writes the first inputs of the fuzz
// targets that reach the stored patches, with the store writer and the argument
// writer of this build and the demo store's key:
//   store-*.in      the store lookup: the object's name and key arguments, then records
//   tolvexbox-*.txt tolvexbox made with its arguments (the demo store's patches)
//   builder-*.txt   a description holding a tolvexbox box
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "patchloader/_grlist.h"
#include "patchloader/_strdz.h"
#include "patchstore/ArgumentWriter.h"
#include "patchstore/StoreWriter.h"
#include "structtext/_strd.h"

namespace
{

const std::string kKey = TOLVEXBOX_DEMO_KEY;

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// The records of a store and its end record, without the size byte and the padding.
std::string records(const std::vector<unsigned char>& store)
{
    std::size_t at = 1;
    while (at + 4 <= store.size())
    {
        const std::uint32_t n = readStoreLength(&store[at]);
        if (n == 0)
            break;
        at += 4 + n;
        at += 8 + readStoreLength(&store[at + 4]);
    }
    return std::string(store.begin() + 1, store.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

std::string line(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text + "\n";
}

// A record whose payload is the bare zlib stream, under a key argument too short to
// decipher with: the key stays short, so the payload is left as it is.
std::string plainRecord(const std::string& name, const std::string& text, int lengthError)
{
    _strd plain(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    _strdz* packed = plain.compress();
    std::vector<unsigned char> store;
    appendStoreRecord(store, name, static_cast<std::uint32_t>(text.size() + lengthError),
                      std::vector<unsigned char>(packed->bytes, packed->bytes + packed->length));
    delete packed;
    appendStoreRecord(store, "", 0, {});
    store.resize(store.size() - 8); // the end record is its name length alone
    return line({encodeArgument(name), encodeArgument("short")}) +
           std::string(store.begin(), store.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: fuzz-store-seeds FOLDER NAME=DESCRIPTION...\n");
        return 2;
    }
    const std::string dir = argv[1];
    StoreWriter writer(kKey);
    std::vector<std::string> names;
    std::string firstText;
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const std::size_t equals = arg.find('=');
        std::string text, reason;
        if (equals == std::string::npos || !readFile(arg.substr(equals + 1), text) ||
            !writer.add(arg.substr(0, equals), text, reason))
        {
            std::fprintf(stderr, "fuzz-store-seeds: cannot store %s %s\n", arg.c_str(),
                         reason.c_str());
            return 1;
        }
        names.push_back(arg.substr(0, equals));
        if (firstText.empty())
            firstText = text;
    }
    const std::string stored = records(writer.store());
    bool ok = true;
    for (const std::string& name : names)
    {
        const std::vector<std::string> args = objectArguments(name, kKey);
        ok = ok && writeFile(dir + "/store-" + name + ".in", line({args[1], args[2]}) + stored) &&
             writeFile(dir + "/tolvexbox-" + name + ".txt", "~new " + line(args)) &&
             writeFile(dir + "/builder-" + name + ".txt", "d { b { s = \"tolvexbox " + args[0] +
                                                              " " + args[1] + " " + args[2] +
                                                              "\" } b { s = \"print\" } }\n");
    }
    const std::vector<std::string> wrongKey = objectArguments(names[0], kKey + "x");
    const std::vector<std::string> absent = objectArguments("absent", kKey);
    ok = ok && writeFile(dir + "/store-wrong-key.in", line({wrongKey[1], wrongKey[2]}) + stored) &&
         writeFile(dir + "/store-absent.in", line({absent[1], absent[2]}) + stored) &&
         writeFile(dir + "/store-plain.in", plainRecord("plain", firstText, 0)) &&
         writeFile(dir + "/store-length.in", plainRecord("length", firstText, 1)) &&
         writeFile(dir + "/tolvexbox-wrong-key.txt", "~new " + line(wrongKey)) &&
         writeFile(dir + "/tolvexbox-absent.txt", "~new " + line(absent));
    return ok ? 0 : 1;
}
