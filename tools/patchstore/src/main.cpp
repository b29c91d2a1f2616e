// patchstore: writes the resource stores of the tolvexbox plug-in of this build, the
// C++ array that carries a store into the plug-in, and the object arguments that
// build a stored patch.
//
//   patchstore write STORE KEYFILE NAME=DESCRIPTION...
//   patchstore embed STORE SOURCE.cpp
//   patchstore arguments NAME KEYFILE
//
// KEYFILE holds the payload key on its first line. Every description must read as a
// struct text without errors, and no entry may build itself through tolvexbox boxes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime.h"
#include "patchloader/_grlist.h"
#include "patchstore/ArgumentWriter.h"
#include "patchstore/StoreNesting.h"
#include "patchstore/StoreWriter.h"
#include "structtext/StructFileReaderDriver.h"
#include "structtext/_fdv.h"

namespace
{

int fail(const std::string& message)
{
    std::fprintf(stderr, "patchstore: %s\n", message.c_str());
    return 1;
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool readKey(const std::string& path, std::string& key)
{
    if (!readFile(path, key))
        return false;
    key = key.substr(0, key.find('\n'));
    if (!key.empty() && key.back() == '\r')
        key.pop_back();
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// A description that the plug-in would read only in part is refused here; the reader's
// errors reach standard error through the console's echo. nested: the entries its
// tolvexbox boxes build.
bool readsCleanly(const std::string& text, const std::string& path,
                  std::vector<std::string>& nested)
{
    host::console_clear();
    structFileReader::StructFileReaderDriver driver;
    const bool accepted = driver.parse_string(text, path);
    if (accepted)
    {
        nested = nestedEntries(driver.result);
        delete driver.result;
    }
    return accepted && host::console_lines().empty();
}

int write(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return fail("write needs STORE KEYFILE NAME=DESCRIPTION...");
    std::string key;
    if (!readKey(args[1], key))
        return fail("cannot read " + args[1]);
    StoreWriter writer(key);
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    for (std::size_t i = 2; i < args.size(); ++i)
    {
        const std::size_t equals = args[i].find('=');
        if (equals == std::string::npos)
            return fail("not NAME=DESCRIPTION: " + args[i]);
        const std::string name = args[i].substr(0, equals);
        const std::string path = args[i].substr(equals + 1);
        std::string text, reason;
        if (!readFile(path, text))
            return fail("cannot read " + path);
        std::vector<std::string> nested;
        if (!readsCleanly(text, path, nested))
            return fail(path + " is not a clean struct text");
        if (!writer.add(name, text, reason))
            return fail(name + ": " + reason);
        entries.emplace_back(name, nested);
    }
    // tolvexbox would build such an entry inside itself without end.
    const std::string looping = selfBuildingEntry(entries);
    if (!looping.empty())
        return fail(looping + " builds itself through its tolvexbox boxes");
    const std::vector<unsigned char> store = writer.store();
    if (store.empty())
        return fail("the store would pass 255 units of 32768 bytes");
    if (!writeFile(args[0], std::string(store.begin(), store.end())))
        return fail("cannot write " + args[0]);
    return 0;
}

int embed(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return fail("embed needs STORE SOURCE.cpp");
    std::string store;
    if (!readFile(args[0], store))
        return fail("cannot read " + args[0]);
    if (store.empty() ||
        store.size() != 1 + static_cast<unsigned char>(store[0]) * std::size_t{kStoreUnit})
        return fail(args[0] + ": its size byte does not match its length");
    std::ostringstream out;
    out << "// Made by patchstore from " << args[0] << ".\n#include <cstddef>\n\n"
        << "extern const unsigned char kTolvexboxStore[];\n"
        << "extern const std::size_t kTolvexboxStoreBytes;\n\n"
        << "const unsigned char kTolvexboxStore[] = {";
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < store.size(); ++i)
    {
        const auto b = static_cast<unsigned char>(store[i]);
        out << (i % 16 ? "" : "\n    ") << "0x" << digits[b >> 4] << digits[b & 15] << ',';
    }
    out << "\n};\nconst std::size_t kTolvexboxStoreBytes = sizeof kTolvexboxStore;\n";
    if (!writeFile(args[1], out.str()))
        return fail("cannot write " + args[1]);
    return 0;
}

int arguments(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return fail("arguments needs NAME KEYFILE");
    std::string key;
    if (!readKey(args[1], key))
        return fail("cannot read " + args[1]);
    const std::vector<std::string> words = objectArguments(args[0], key);
    if (words.empty())
        return fail("the key must be 8 to 56 characters");
    std::printf("%s %s %s\n", words[0].c_str(), words[1].c_str(), words[2].c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    const std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
    if (command == "write")
        return write(args);
    if (command == "embed")
        return embed(args);
    if (command == "arguments")
        return arguments(args);
    std::fprintf(stderr, "usage: patchstore write STORE KEYFILE NAME=DESCRIPTION...\n"
                         "       patchstore embed STORE SOURCE.cpp\n"
                         "       patchstore arguments NAME KEYFILE\n");
    return 2;
}
