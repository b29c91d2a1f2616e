#include "patchloader/PatchBuilder.h"

#include <sstream>
#include <string_view>

#include "patchloader/PatchBuild.h"
#include "patchloader/Wipe.h"
#include "patchloader/_grlist.h"
#include "patchloader/_strdz.h"
#include "structtext/StructFileReaderDriver.h"
#include "structtext/_fdv.h"

_strdz* lRe(t_object* owner, const _strd* name)
{
    _grlist* store = _grlistd();
    _strdz* found = store != nullptr && store->data != nullptr && name != nullptr
                        ? findResource(store, *name, 0)
                        : nullptr;
    if (found == nullptr)
        object_post(owner, "not found\n");
    return found;
}

void dMp(t_object* owner, _strd* plaintext)
{
    _fdv* tree = readPatch(plaintext);
    buildPatch(getPatcher(owner), tree);
    delete tree; // its nodes wipe their names and texts
}

_fdv* readPatch(_strd* plaintext)
{
    if (plaintext == nullptr)
        return nullptr;
    const std::size_t length = static_cast<std::size_t>(plaintext->length);
    char* copy = plaintext->toCString();
    wipeAndDelete(plaintext);
    if (copy == nullptr)
        return nullptr;
    structFileReader::StructFileReaderDriver driver;
    driver.quiet = true;
    // Its syntax errors go out as the plug-in's own text, which a host with a window
    // shows there.
    std::ostringstream said;
    driver.diagnostics = &said;
    _fdv* tree = driver.parse_string(std::string_view(copy), "anything") ? driver.result : nullptr;
    wipeAndFree(copy, length + 1);
    if (!said.str().empty())
        stderr_printf("%s", said.str().c_str());
    return tree;
}

t_object* getPatcher(t_object* owner)
{
    t_object* patcher = nullptr;
    return object_obex_lookup(owner, gensym("#P"), &patcher) == 0 ? patcher : nullptr;
}

void buildPatch(t_object* patcher, _fdv* description)
{
    PatchBuild(patcher, description).run(PatchBuild::kWhole);
}
