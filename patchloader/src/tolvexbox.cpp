// The host glue of tolvexbox: no inlets, outlets or messages. Made with three symbol
// arguments (unused, the letter-pair coded resource name, the coded and enciphered
// key), it builds the stored patch of that name into its patcher.
#include "tolvexbox.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "host/host.h"
#include "patchloader/Arguments.h"
#include "patchloader/Blowfish.h"
#include "patchloader/PatchBuild.h"
#include "patchloader/PatchBuilder.h"
#include "patchloader/Wipe.h"
#include "patchloader/_strdz.h"
#include "structtext/_fdv.h"
#include "toolkit/Loads.h"

namespace
{

// ---- record ----

class StoredPatch;

struct t_tolvexbox
{
    t_object ob;
    char built;            // 1 once the content is being read, built or has been built
    Loads* loads;          // the stored patch's reading, made when there is one to read
    StoredPatch* building; // once read, while it is being built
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

// Holds names on the chain while a patch is built.
struct ChainLinks
{
    explicit ChainLinks(const std::vector<_strd*>& names) : count(names.size())
    {
        beingBuilt.insert(beingBuilt.end(), names.begin(), names.end());
    }
    ~ChainLinks() { beingBuilt.resize(beingBuilt.size() - count); }
    ChainLinks(const ChainLinks&) = delete;
    ChainLinks& operator=(const ChainLinks&) = delete;
    const std::size_t count;
};

// A live host builds a stored patch a few pieces at each turn of its scheduler, each
// turn well within a vector, so that Pd's audio, which shares the thread, never waits.
constexpr auto kTurn = std::chrono::microseconds(100);

// A stored patch as it is read, then built into the box's patcher, within the chain
// of the stored patches being built around the box when it was made.
class StoredPatch
{
public:
    // Takes name, which follows copies of the names on the chain now.
    explicit StoredPatch(_strd* name)
    {
        for (const _strd* link : beingBuilt)
            chain_.push_back(new _strd(link->bytes, link->length));
        chain_.push_back(name);
    }
    ~StoredPatch()
    {
        build_.reset(); // before the tree it reads
        delete tree_;   // its nodes wipe their names and texts
        for (_strd* link : chain_)
            wipeAndDelete(link); // its name among them
    }
    StoredPatch(const StoredPatch&) = delete;
    StoredPatch& operator=(const StoredPatch&) = delete;

    const _strd* name() const { return chain_.back(); }
    // The description read, null when there is none.
    void take(_fdv* tree) { tree_ = tree; }
    // Then: its build into patcher, run by build until it is done (true).
    void buildInto(t_object* patcher) { build_.emplace(patcher, tree_); }
    bool build(PatchBuild::Budget budget)
    {
        const ChainLinks links(chain_);
        return build_->run(budget);
    }

private:
    std::vector<_strd*> chain_; // the names built around the box, then its own
    _fdv* tree_ = nullptr;
    std::optional<PatchBuild> build_;
};

// Builds on: all of it offline; live a turn's pieces, the rest at the next turns.
void tolvexbox_build(t_tolvexbox* x, t_symbol*, long, t_atom*)
{
    if (x->building == nullptr)
        return;
    bool done =
        x->building->build(host_plays_live() ? PatchBuild::Budget(kTurn) : PatchBuild::kWhole);
    // A scheduler too full to take the next turn's call has it built now.
    if (!done && !schedule_delay(x, tolvexbox_build, 0, nullptr, 0, nullptr))
        done = x->building->build(PatchBuild::kWhole);
    if (done)
    {
        delete x->building;
        x->building = nullptr;
    }
}

// A stored patch found, deciphered, decompressed and read on the module's loader, then
// built into the patcher on the message side.
class StoredPatchLoad : public Load
{
public:
    // Takes name and key (of keySize bytes), which it wipes when it goes.
    StoredPatchLoad(t_tolvexbox* x, _strd* name, char* key, std::size_t keySize)
        : x_(x), patch_(std::make_unique<StoredPatch>(name)), key_(key), keySize_(keySize)
    {
    }
    ~StoredPatchLoad() override { wipeAndFree(key_, keySize_); }

    void run() override
    {
        _strdz* stored = lRe(nullptr, patch_->name());
        if (stored == nullptr)
            return;
        blowfishDecipher(stored, key_); // a key it refuses leaves noise for zlib to report
        _strd* plaintext = stored->uncompress();
        wipeAndDelete(stored);
        patch_->take(readPatch(plaintext));
    }
    void finish() override
    {
        patch_->buildInto(getPatcher(&x_->ob));
        x_->building = patch_.release();
        tolvexbox_build(x_, nullptr, 0, nullptr);
    }

private:
    t_tolvexbox* const x_; // read only at finish, while the box lives
    std::unique_ptr<StoredPatch> patch_;
    char* const key_;
    const std::size_t keySize_;
};

void tolvexbox_loaded(t_tolvexbox* x, t_symbol*, long, t_atom*)
{
    if (x->loads != nullptr)
        x->loads->finish();
}

bool tolvexbox_wake(t_object* x)
{
    return schedule_delay(reinterpret_cast<t_tolvexbox*>(x), tolvexbox_loaded, 0, nullptr, 0,
                          nullptr);
}

// ---- new, free ----

t_tolvexbox* tolvexbox_new(t_symbol*, long argc, t_atom* argv)
{
    auto* x = static_cast<t_tolvexbox*>(object_alloc(tolvexbox_class));
    if (x == nullptr)
        return nullptr;
    x->built = 0;
    x->loads = nullptr;
    x->building = nullptr;
    if (!threeSymbols(argc, argv))
        return x;
    _strd* name = decodedArgument(argv[1].a_w.w_sym->s_name); // coded, not enciphered
    _strd* deciphered = decipherArgument(argv[2].a_w.w_sym->s_name);
    char* key = deciphered ? deciphered->toCString() : nullptr;
    const std::size_t keySize = deciphered ? static_cast<std::size_t>(deciphered->length) + 1 : 0;
    wipeAndDelete(deciphered);
    if (name != nullptr && key != nullptr && onChain(*name))
    {
        char* text = name->toCString();
        error("tolvexbox: stored patch %s holds itself: not built again", text ? text : "");
        if (text != nullptr)
            wipeAndFree(text, static_cast<std::size_t>(name->length) + 1);
    }
    else if (name != nullptr && key != nullptr)
    {
        x->built = 1;
        x->loads = new Loads();
        x->loads->setOwner(&x->ob, tolvexbox_wake);
        // Built now when the host plays offline; live, from a tick later on.
        x->loads->request(0, std::make_unique<StoredPatchLoad>(x, name, key, keySize));
        return x;
    }
    wipeAndDelete(name);
    wipeAndFree(key, keySize);
    return x;
}

// A build under way stops: the host has dropped its next turn's call.
void tolvexbox_free(t_tolvexbox* x)
{
    delete x->loads;
    x->loads = nullptr;
    delete x->building;
    x->building = nullptr;
}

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
