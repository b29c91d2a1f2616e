// Any text through the struct text reader, one driver for every input as the
// loaders keep theirs; an accepted text's tree is walked and queried, then deleted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "structtext/StructFileReaderDriver.h"
#include "structtext/_fdvs.h"
#include "structtext/_fdvt.h"
#include "support/Check.h"
#include "support/Console.h"

namespace
{

// Swallows the syntax errors, which the reader writes to standard error.
// Every child of a block can be found by its name (the first child of that name) and
// read through every getter, whatever its kind.
void walk(const _fdvs& block)
{
    for (const list* node = &block.fields; node->item != nullptr; node = node->next)
    {
        auto* child = static_cast<_fdv*>(node->item);
        FUZZ_CHECK(child->isStruct() != child->isTerminal());
        if (child->isTerminal())
        {
            const auto* leaf = static_cast<const _fdvt*>(child);
            int i;
            long l;
            float f;
            double d;
            char* text;
            leaf->getInt(&i);
            leaf->getLong(&l);
            leaf->getFloat(&f);
            leaf->getDouble(&d);
            FUZZ_CHECK(leaf->getString(&text) == leaf->isString());
        }
        const char* name = child->name;
        if (name == nullptr)
            continue;
        _fdv* first = block.findField(name);
        FUZZ_CHECK(first != nullptr && std::string(first->name) == name);
        list same;
        block.collectFields(name, same);
        FUZZ_CHECK(same.item == first);
        _fdvs* inner;
        FUZZ_CHECK(block.getStruct(name, &inner) == first->isStruct());
        if (child->isStruct())
            walk(*static_cast<_fdvs*>(child));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietStandardError();
    fuzzsupport::quietConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static structFileReader::StructFileReaderDriver driver;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (driver.parse_string(text, "fuzz"))
    {
        FUZZ_CHECK(driver.result != nullptr && driver.result->isStruct());
        walk(*static_cast<_fdvs*>(driver.result));
        delete driver.result;
        driver.result = nullptr;
    }
    fuzzsupport::clearConsole();
    return 0;
}
