#include "taal/RKxBN.h"

#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>

#include "host/console.h"
#include "structtext/StructFileReaderDriver.h"
#include "structtext/_fdvs.h"
#include "taal/DefinitionLists.h"
#include "taal/LayaList.h"
#include "taal/RKxBoLM.h"
#include "taal/RKxTL.h"
#include "taal/TaalIndex.h"
#include "taal/TaalReaders.h"
#include "taal/Tap.h"
#include "taal/VocabularyReaders.h"

namespace
{

// Reads a text where it stands: a decoded definitions text is not copied into
// buffers that would be freed without being cleared.
class TextInput : public std::streambuf
{
public:
    TextInput(const char* text, std::size_t n)
    {
        char* begin = const_cast<char*>(text);
        setg(begin, begin, begin + n);
    }
};

template <class T> void deleteList(list*& l)
{
    if (l == nullptr)
        return;
    l->deleteItems<T>();
    delete l;
    l = nullptr;
}

} // namespace

_fdvs* parseDefinitions(const char* text, const char* streamName)
{
    const char* from = text != nullptr ? text : "";
    TextInput buffer(from, std::strlen(from));
    std::istream in(&buffer);
    structFileReader::StructFileReaderDriver driver;
    std::ostringstream said; // syntax errors, for standard error through the host
    driver.diagnostics = &said;
    const bool read = driver.parse_stream(in, streamName != nullptr ? streamName : "");
    if (!said.str().empty())
        stderr_printf("%s", said.str().c_str());
    if (!read)
        return nullptr;
    // The grammar's top is always a block.
    return static_cast<_fdvs*>(driver.result);
}

RKxBN::RKxBN(const char* name)
    : NamedObj(name), taals(nullptr), instruments(nullptr), bols(nullptr), taps(nullptr),
      tempos(nullptr), styleIndex(nullptr), nameIndex(nullptr), defaultTaal(nullptr)
{
}

RKxBN::~RKxBN()
{
    delete instruments; // always empty
    instruments = nullptr;
    deleteList<Tap>(taps);
    delete bols;
    bols = nullptr;
    deleteList<RKxTL>(taals);
    deleteList<TaalGroup>(styleIndex);
    deleteList<TaalNameGroup>(nameIndex);
    delete tempos;
    tempos = nullptr;
}

void RKxBN::load(const char* text)
{
    _fdvs* root = parseDefinitions(text, name);
    if (root == nullptr)
        return;
    _fdvs* block = nullptr;
    if (root->getStruct("instruments", &block))
        instruments = readInstruments(block);
    if (root->getStruct("tempos", &block))
        tempos = readLayas(block);
    if (root->getStruct("taps", &block))
        taps = readTaps(block);
    if (root->getStruct("bols", &block))
        bols = readBolMap(block, taps);
    if (root->getStruct("taals", &block))
    {
        taals = readTaals(block, bols, &styleIndex, &nameIndex, tempos);
        forEachItem<RKxTL>(taals,
                           [&](RKxTL* taal)
                           {
                               if (defaultTaal == nullptr && taal->isDefault)
                                   defaultTaal = taal;
                           });
    }
    delete root;
}

RKxTL* RKxBN::findTaal(const char* uniqueName) const
{
    return findByName<RKxTL>(taals, uniqueName);
}
