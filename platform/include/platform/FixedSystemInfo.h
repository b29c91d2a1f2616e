// A system-information source whose every answer a test sets; install it with
// set_system_info_source. Not for use from several threads at once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sysinfo.h"

namespace platform
{

class FixedSystemInfo : public SystemInfoSource
{
public:
    using Answer = std::optional<std::string>; // none: no such name at that call

    // Name {a, b} gives its answers in turn, one per call; the last one repeats.
    void set(int a, int b, std::vector<Answer> answers) { names[{a, b}] = {std::move(answers), 0}; }
    void setBytes(int a, int b, const std::string& bytes) { set(a, b, {bytes}); }
    void setInt(int a, int b, std::int32_t v) { setBytes(a, b, bytesOf(v)); }
    void setText(int a, int b, const std::string& text)
    {
        setBytes(a, b, std::string(text.c_str(), text.size() + 1));
    }
    void remove(int a, int b) { names.erase({a, b}); }

    template <class T> static std::string bytesOf(const T& v)
    {
        return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    }

    std::optional<vm_size_t> page = 4096; // none: the query fails
    std::optional<vm_statistics_data_t> statistics = vm_statistics_data_t{}; // none: unreadable

    bool value(int a, int b, std::string& bytes) override
    {
        auto it = names.find({a, b});
        if (it == names.end() || it->second.answers.empty())
            return false;
        Script& s = it->second;
        const Answer& answer = s.answers[s.next];
        if (s.next + 1 < s.answers.size())
            ++s.next;
        if (!answer)
            return false;
        bytes = *answer;
        return true;
    }
    bool pageSize(vm_size_t& size) override
    {
        if (page)
            size = *page;
        return page.has_value();
    }
    bool vmStatistics(vm_statistics_data_t& stats) override
    {
        if (statistics)
            stats = *statistics;
        return statistics.has_value();
    }

private:
    struct Script
    {
        std::vector<Answer> answers;
        std::size_t next;
    };
    std::map<std::pair<int, int>, Script> names;
};

} // namespace platform
