#include "LinuxSystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace platform
{

namespace
{

using Counters = std::map<std::string, std::uint64_t>;

// ---- values ----

bool int32Value(std::uint64_t v, std::string& bytes)
{
    const std::int32_t clipped = v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
    bytes.assign(reinterpret_cast<const char*>(&clipped), sizeof clipped);
    return true;
}

// sysconf's answers: absent when the system does not know (-1) or has none (0).
bool sysconfValue(int which, std::string& bytes)
{
    const long v = ::sysconf(which);
    return v > 0 && int32Value(static_cast<std::uint64_t>(v), bytes);
}

bool textValue(const std::string& text, std::string& bytes)
{
    bytes.assign(text.c_str(), text.size() + 1);
    return true;
}

bool physicalMemory(std::uint64_t& size)
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0)
        return false;
    size = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
    return true;
}

enum class Uts
{
    Sysname,
    Release,
    Version,
    Nodename,
    Domainname,
    Machine
};

bool unameValue(Uts field, std::string& bytes)
{
    struct utsname u;
    if (::uname(&u) != 0)
        return false;
    switch (field)
    {
    case Uts::Sysname:
        return textValue(u.sysname, bytes);
    case Uts::Release:
        return textValue(u.release, bytes);
    case Uts::Version:
        return textValue(u.version, bytes);
    case Uts::Nodename:
        return textValue(u.nodename, bytes);
    case Uts::Domainname:
        return textValue(u.domainname, bytes);
    case Uts::Machine:
        return textValue(u.machine, bytes);
    }
    return false;
}

// ---- files ----

bool firstLine(const char* path, std::string& line)
{
    std::ifstream in(path);
    return std::getline(in, line) && !line.empty();
}

// The text after "key<blanks>: " on the first line that begins with key.
bool fieldOf(const char* path, const std::string& key, std::string& text)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const std::size_t colon = line.find(':');
        if (line.compare(0, key.size(), key) != 0 || colon == std::string::npos)
            continue;
        if (line.find_first_not_of(" \t", key.size()) != colon)
            continue;
        const std::size_t start = line.find_first_not_of(" \t", colon + 1);
        text = start == std::string::npos ? "" : line.substr(start);
        return !text.empty();
    }
    return false;
}

bool modelValue(std::string& bytes)
{
    std::string model;
    if (firstLine("/sys/devices/virtual/dmi/id/product_name", model) ||
        fieldOf("/proc/cpuinfo", "model name", model))
        return textValue(model, bytes);
    return unameValue(Uts::Machine, bytes);
}

bool maxFilesValue(std::string& bytes)
{
    std::ifstream in("/proc/sys/fs/file-max");
    std::uint64_t v = 0;
    return static_cast<bool>(in >> v) && int32Value(v, bytes);
}

// The numbers of a /proc file of "key value" lines (meminfo's keys end in ':').
bool readCounters(const char* path, Counters& counters)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string key;
        std::uint64_t value;
        if (!(words >> key >> value))
            continue;
        if (key.back() == ':')
            key.pop_back();
        counters[key] = value;
    }
    return true;
}

std::uint64_t counter(const Counters& counters, const char* key)
{
    auto it = counters.find(key);
    return it == counters.end() ? 0 : it->second;
}

// Darwin's counters are 32 bits wide and wrap.
natural_t natural(std::uint64_t v)
{
    return static_cast<natural_t>(v);
}

// ---- the names ----

enum class Source
{
    Sysconf,   // which: the sysconf name
    Uname,     // which: the Uts field
    Memory32,  // physical memory, clipped
    Memory64,  // physical memory
    ByteOrder, // 1234 little-endian, 4321 big-endian
    Model,
    MaxFiles
};

struct Name
{
    int a;
    int b;
    Source source;
    int which;
};

const Name kNames[] = {
    {CTL_HW, HW_MACHINE, Source::Uname, static_cast<int>(Uts::Machine)},
    {CTL_HW, HW_MODEL, Source::Model, 0},
    {CTL_HW, HW_NCPU, Source::Sysconf, _SC_NPROCESSORS_CONF},
    {CTL_HW, HW_BYTEORDER, Source::ByteOrder, 0},
    {CTL_HW, HW_PHYSMEM, Source::Memory32, 0},
    {CTL_HW, HW_PAGESIZE, Source::Sysconf, _SC_PAGESIZE},
    {CTL_HW, HW_MACHINE_ARCH, Source::Uname, static_cast<int>(Uts::Machine)},
    {CTL_HW, HW_CACHELINE, Source::Sysconf, _SC_LEVEL1_DCACHE_LINESIZE},
    {CTL_HW, HW_L1ICACHESIZE, Source::Sysconf, _SC_LEVEL1_ICACHE_SIZE},
    {CTL_HW, HW_L1DCACHESIZE, Source::Sysconf, _SC_LEVEL1_DCACHE_SIZE},
    {CTL_HW, HW_L2CACHESIZE, Source::Sysconf, _SC_LEVEL2_CACHE_SIZE},
    {CTL_HW, HW_L3CACHESIZE, Source::Sysconf, _SC_LEVEL3_CACHE_SIZE},
    {CTL_HW, HW_MEMSIZE, Source::Memory64, 0},
    {CTL_HW, HW_AVAILCPU, Source::Sysconf, _SC_NPROCESSORS_ONLN},
    {CTL_KERN, KERN_OSTYPE, Source::Uname, static_cast<int>(Uts::Sysname)},
    {CTL_KERN, KERN_OSRELEASE, Source::Uname, static_cast<int>(Uts::Release)},
    {CTL_KERN, KERN_VERSION, Source::Uname, static_cast<int>(Uts::Version)},
    {CTL_KERN, KERN_MAXFILES, Source::MaxFiles, 0},
    {CTL_KERN, KERN_ARGMAX, Source::Sysconf, _SC_ARG_MAX},
    {CTL_KERN, KERN_HOSTNAME, Source::Uname, static_cast<int>(Uts::Nodename)},
    {CTL_KERN, KERN_POSIX1, Source::Sysconf, _SC_VERSION},
    {CTL_KERN, KERN_NGROUPS, Source::Sysconf, _SC_NGROUPS_MAX},
    {CTL_KERN, KERN_NISDOMAINNAME, Source::Uname, static_cast<int>(Uts::Domainname)},
    {CTL_KERN, KERN_MAXFILESPERPROC, Source::Sysconf, _SC_OPEN_MAX},
    {CTL_KERN, KERN_MAXPROCPERUID, Source::Sysconf, _SC_CHILD_MAX},
};

bool read(const Name& name, std::string& bytes)
{
    std::uint64_t memory = 0;
    switch (name.source)
    {
    case Source::Sysconf:
        return sysconfValue(name.which, bytes);
    case Source::Uname:
        return unameValue(static_cast<Uts>(name.which), bytes);
    case Source::Memory32:
        return physicalMemory(memory) && int32Value(memory, bytes);
    case Source::Memory64:
        if (!physicalMemory(memory))
            return false;
        bytes.assign(reinterpret_cast<const char*>(&memory), sizeof memory);
        return true;
    case Source::ByteOrder:
        return int32Value(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1234 : 4321, bytes);
    case Source::Model:
        return modelValue(bytes);
    case Source::MaxFiles:
        return maxFilesValue(bytes);
    }
    return false;
}

} // namespace

bool LinuxSystemInfo::value(int a, int b, std::string& bytes)
{
    for (const Name& name : kNames)
        if (name.a == a && name.b == b)
            return read(name, bytes);
    return false;
}

bool LinuxSystemInfo::pageSize(vm_size_t& size)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return false;
    size = static_cast<vm_size_t>(page);
    return true;
}

bool LinuxSystemInfo::vmStatistics(vm_statistics_data_t& stats)
{
    Counters vm, mem;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0 || !readCounters("/proc/vmstat", vm) || !readCounters("/proc/meminfo", mem))
        return false;
    auto pages = [page](std::uint64_t kilobytes)
    { return natural(kilobytes * 1024 / static_cast<std::uint64_t>(page)); };
    stats = vm_statistics_data_t{};
    stats.free_count = natural(counter(vm, "nr_free_pages"));
    stats.active_count = natural(counter(vm, "nr_active_anon") + counter(vm, "nr_active_file"));
    stats.inactive_count =
        natural(counter(vm, "nr_inactive_anon") + counter(vm, "nr_inactive_file"));
    stats.wire_count = pages(counter(mem, "Unevictable") + counter(mem, "SUnreclaim") +
                             counter(mem, "KernelStack") + counter(mem, "PageTables"));
    stats.reactivations = natural(counter(vm, "pgactivate"));
    stats.pageins = pages(counter(vm, "pgpgin"));
    stats.pageouts = pages(counter(vm, "pgpgout"));
    stats.faults = natural(counter(vm, "pgfault"));
    return true;
}

} // namespace platform
