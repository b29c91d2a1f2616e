/*
 * Finds stored patches that would build themselves. nestedEntries walks a description and its
 * subpatchers and collects the names its tolvexbox boxes ask for. selfBuildingEntry takes such
 * names for each entry of a store and searches them depth first for a cycle, giving the name where
 * the cycle closes.
 */
#include "patchstore/StoreNesting.h"

#include <map>
#include <sstream>

#include "patchloader/Arguments.h"
#include "patchloader/Wipe.h"
#include "structtext/_fdvs.h"
#include "structtext/_strd.h"
#include "structtext/list.h"

namespace
{

// The entry a box text builds: "tolvexbox FIRST NAME KEY" with NAME in letter pairs.
bool builtEntry(const char* text, std::string& name)
{
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    if (w.size() != 4 || w[0] != "tolvexbox")
        return false;
    _strd* decoded = decodedArgument(w[2].c_str());
    if (decoded == nullptr)
        return false;
    name.assign(reinterpret_cast<const char*>(decoded->bytes),
                static_cast<std::size_t>(decoded->length));
    // The decoded buffer is this function's to release, and name must have its copy by now.
    wipeAndDelete(decoded);
    return true;
}

void collect(const _fdv* level, std::vector<std::string>& names)
{
    if (level == nullptr || !level->isStruct())
        return;
    list boxes;
    static_cast<const _fdvs*>(level)->collectFields("b", boxes);
    // The last node, the one without a next, is an end mark and holds no item, so an empty list
    // runs no pass.
    for (const list* node = &boxes; node->next != nullptr; node = node->next)
    {
        const auto* box = static_cast<const _fdv*>(node->item);
        if (!box->isStruct())
            continue;
        const auto* block = static_cast<const _fdvs*>(box);
        char* text = nullptr;
        std::string name;
        if (block->getString("s", &text) && text != nullptr && builtEntry(text, name))
            names.push_back(name);
        _fdvs* content = nullptr;
        // Done for any box with content, whether or not its own text named an entry.
        if (block->getStruct("p", &content))
            collect(content, names);
    }
}

} // namespace

std::vector<std::string> nestedEntries(const _fdv* description)
{
    std::vector<std::string> names;
    collect(description, names);
    return names;
}

std::string
selfBuildingEntry(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries)
{
    // The first of a name is the one tolvexbox finds; the boxes of all are counted.
    std::map<std::string, std::vector<std::string>> builds;
    for (const auto& [name, nested] : entries)
        builds[name].insert(builds[name].end(), nested.begin(), nested.end());

    enum class State
    {
        // Must stay first: state[name] creates missing names with the value 0, which has to mean
        // not yet visited.
        Unseen,
        OnPath,
        Done
    };
    std::map<std::string, State> state;
    // Depth first from each entry: the entry met again while on the path builds itself.
    struct Walk
    {
        const std::map<std::string, std::vector<std::string>>& builds;
        std::map<std::string, State>& state;
        std::string from(const std::string& name)
        {
            state[name] = State::OnPath;
            for (const std::string& next : builds.at(name))
            {
                // Names outside the store build nothing, and builds.at would throw for them in the
                // recursive call.
                if (builds.count(next) == 0)
                    continue;
                // With a building b, b building c and c building b, the walk from a returns b, the
                // entry on the cycle, and not a.
                if (state[next] == State::OnPath)
                    return next;
                if (state[next] == State::Unseen)
                    if (std::string found = from(next); !found.empty())
                        return found;
            }
            // Set only after all nested names are finished. An entry reached again by a second
            // route, such as d from both b and c, is then neither walked twice nor taken for a
            // cycle.
            state[name] = State::Done;
            return {};
        }
    };
    Walk walk{builds, state};
    for (const auto& entry : entries)
        if (state[entry.first] == State::Unseen)
            if (std::string found = walk.from(entry.first); !found.empty())
                return found;
    return {};
}
