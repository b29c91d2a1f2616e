#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "host/symbols.h"

namespace
{

struct SymbolTable
{
    std::mutex mutex;
    std::unordered_map<std::string, std::unique_ptr<t_symbol>> symbols;
};

SymbolTable& table()
{
    static SymbolTable* t = new SymbolTable; // symbols live for the process
    return *t;
}

} // namespace

t_symbol* gensym(const char* text)
{
    if (text == nullptr)
        text = "";
    SymbolTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.symbols.find(text);
    if (it != t.symbols.end())
        return it->second.get();
    auto inserted = t.symbols.emplace(text, std::make_unique<t_symbol>());
    t_symbol* s = inserted.first->second.get();
    s->s_name = inserted.first->first.c_str(); // keys of a node map never move
    s->s_thing = nullptr;
    return s;
}
