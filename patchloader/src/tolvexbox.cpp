// The host glue of tolvexbox: no inlets, outlets or messages. Made with three symbol
// arguments (unused, the letter-pair coded resource name, the coded and enciphered
// key), it builds the stored patch of that name into its patcher.
#include "tolvexbox.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "host/host.h"
#include "patchloader/Arguments.h"
#include "patchloader/Blowfish.h"
#include "patchloader/PatchBuilder.h"
#include "patchloader/Wipe.h"
#include "patchloader/_strdz.h"

namespace
{

// ---- record ----

struct t_tolvexbox
{
    t_object ob;
    char built; // 1 once the content has been built
};

t_class* tolvexbox_class = nullptr;

bool threeSymbols(long argc, const t_atom* argv)
{
    if (argc != 3)
        return false;
    for (long i = 0; i < argc; ++i)
        if (argv[i].a_type != A_SYM || argv[i].a_w.w_sym == nullptr)
            return false;
    return true;
}

// The names of the stored patches being built, outermost first: a box of a stored
// patch that names one of them would build it inside itself without end. Boxes are
// made on the thread that builds, so each thread keeps its own chain.
thread_local std::vector<const _strd*> beingBuilt;

bool onChain(const _strd& name)
{
    for (const _strd* link : beingBuilt)
        if (link->length == name.length &&
            std::memcmp(link->bytes, name.bytes, static_cast<std::size_t>(name.length)) == 0)
            return true;
    return false;
}

// Holds name on the chain while its patch is built.
struct ChainLink
{
    explicit ChainLink(const _strd* name) { beingBuilt.push_back(name); }
    ~ChainLink() { beingBuilt.pop_back(); }
    ChainLink(const ChainLink&) = delete;
    ChainLink& operator=(const ChainLink&) = delete;
};

// Finds, deciphers and decompresses the resource, and builds it.
void build(t_tolvexbox* x, const _strd* name, const char* key)
{
    if (onChain(*name))
    {
        char* text = name->toCString();
        error("tolvexbox: stored patch %s holds itself: not built again", text ? text : "");
        if (text != nullptr)
            wipeAndFree(text, static_cast<std::size_t>(name->length) + 1);
        return;
    }
    const ChainLink link(name);
    _strdz* stored = lRe(&x->ob, name);
    if (stored == nullptr)
        return;
    blowfishDecipher(stored, key); // a key it refuses leaves noise for zlib to report
    _strd* plaintext = stored->uncompress();
    wipeAndDelete(stored);
    if (plaintext != nullptr)
        dMp(&x->ob, plaintext);
}

// ---- new, free ----

t_tolvexbox* tolvexbox_new(t_symbol*, long argc, t_atom* argv)
{
    auto* x = static_cast<t_tolvexbox*>(object_alloc(tolvexbox_class));
    if (x == nullptr)
        return nullptr;
    x->built = 0;
    if (!threeSymbols(argc, argv))
        return x;
    _strd* name = decodedArgument(argv[1].a_w.w_sym->s_name); // coded, not enciphered
    _strd* deciphered = decipherArgument(argv[2].a_w.w_sym->s_name);
    char* key = deciphered ? deciphered->toCString() : nullptr;
    const std::size_t keySize = deciphered ? static_cast<std::size_t>(deciphered->length) + 1 : 0;
    wipeAndDelete(deciphered);
    if (x->built == 0 && name != nullptr && key != nullptr)
    {
        x->built = 1;
        build(x, name, key);
    }
    wipeAndDelete(name);
    wipeAndFree(key, keySize);
    return x;
}

void tolvexbox_free(t_tolvexbox*) {}

} // namespace

// ---- setup ----

int tolvexbox_setup()
{
    tolvexbox_class =
        class_new("tolvexbox", tolvexbox_new, tolvexbox_free,
                  static_cast<long>(sizeof(t_tolvexbox)), nullptr, A_GIMME, A_NOTHING);
    class_register(gensym("box"), tolvexbox_class);
    post("tolvexbox (built %s)", __DATE__);
    return 0;
}
