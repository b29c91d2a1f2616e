// The host glue of sysprobe: one outlet, one answer per query.
//
// "sysint" and "systr" read two-level system names; "vmi" keeps the machine's
// virtual-memory statistics in module state that every sysprobe object shares.
#include "sysprobe.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "host/host.h"
#include "platform/sysinfo.h"

namespace
{

// ---- record ----

struct t_sysprobe
{
    t_object ob;
    void* outlet;
};

t_class* sysprobe_class = nullptr;

// ---- module state ----

enum Status : std::int32_t
{
    kReady = 0,
    kNoPageSize = -1,   // the page size is the default; refreshes still work
    kNotRefreshed = -2, // the last refresh failed; the statistics before it stay
    kNotStarted = -3,   // "vmi 0" has not been sent
};

struct VmState
{
    std::int32_t status = kNotStarted;
    platform::host_t host = 0;
    std::uint32_t pageSize = 4096;
    platform::vm_statistics_data_t vmStats{};
    platform::mach_msg_type_number_t vmCount = platform::HOST_VM_INFO_REV1_COUNT;
};

VmState vm;

// Every sysprobe object, from any message thread, reads and refreshes the one record:
// one question at a time. Never held while an answer goes out.
std::mutex& vmLock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

// Widened: a category of more than 4 GB would wrap in 32 bits.
long kilobytes(platform::natural_t pages)
{
    return static_cast<long>((static_cast<std::uint64_t>(pages) * vm.pageSize) >> 10);
}

// A name of two numbers of the message; false when either is no int.
bool name_of(long a, long b, int name[2])
{
    if (a < INT_MIN || a > INT_MAX || b < INT_MIN || b > INT_MAX)
        return false;
    name[0] = static_cast<int>(a);
    name[1] = static_cast<int>(b);
    return true;
}

// ---- new ----

t_sysprobe* sysprobe_new()
{
    auto* x = static_cast<t_sysprobe*>(newobject(sysprobe_class));
    if (x != nullptr)
        x->outlet = outlet_new(x, nullptr);
    return x;
}

// ---- message handlers ----

// The 4-byte value of name {a, b}; -1 when there is none, it has another size or
// it cannot be read.
void sysprobe_sysint(t_sysprobe* x, long a, long b)
{
    int name[2];
    std::size_t size = 0;
    std::int32_t value = 0;
    if (!name_of(a, b, name) || platform::sysctl(name, 2, nullptr, &size, nullptr, 0) != 0 ||
        size != sizeof value || platform::sysctl(name, 2, &value, &size, nullptr, 0) != 0 ||
        size != sizeof value)
    {
        outlet_int(x->outlet, -1);
        return;
    }
    outlet_int(x->outlet, value);
}

// The text value of name {a, b} as a selector of no arguments; nothing when it
// cannot be read. A value that is no text gives its bytes up to the first NUL.
void sysprobe_systr(t_sysprobe* x, long a, long b)
{
    int name[2];
    std::size_t size = 0;
    if (!name_of(a, b, name) || platform::sysctl(name, 2, nullptr, &size, nullptr, 0) != 0)
        return;
    auto* text = static_cast<char*>(std::malloc(size + 1));
    if (text == nullptr)
        return;
    t_symbol* s = nullptr;
    if (platform::sysctl(name, 2, text, &size, nullptr, 0) == 0)
    {
        text[size] = '\0';
        s = gensym(text); // keeps a copy
    }
    std::free(text);
    if (s != nullptr)
        outlet_anything(x->outlet, s, 0, nullptr);
}

std::int32_t vm_start()
{
    vm.host = platform::mach_host_self();
    platform::vm_size_t page = 0;
    if (platform::host_page_size(vm.host, &page) != platform::KERN_SUCCESS)
    {
        vm.pageSize = 4096;
        vm.status = kNoPageSize;
    }
    else
    {
        vm.pageSize = static_cast<std::uint32_t>(page);
        vm.status = kReady;
    }
    return vm.status;
}

std::int32_t vm_refresh()
{
    if (vm.status == kNotStarted)
        return kNotStarted;
    const platform::kern_return_t r = platform::host_statistics(
        vm.host, platform::HOST_VM_INFO, reinterpret_cast<platform::host_info_t>(&vm.vmStats),
        &vm.vmCount);
    vm.status = r == platform::KERN_SUCCESS ? kReady : kNotRefreshed;
    return vm.status;
}

// Selector k: 0 starts, 1 refreshes, 2-13 answer from the last refresh, -1 to -3
// tell the state; -4 for any other.
long vm_answer(long k)
{
    const platform::vm_statistics_data_t& s = vm.vmStats;
    switch (k)
    {
    case 0:
        return vm_start();
    case 1:
        return vm_refresh();
    case 2:
        return kilobytes(s.free_count);
    case 3:
        return kilobytes(s.active_count);
    case 4:
        return kilobytes(s.inactive_count);
    case 5:
        return kilobytes(s.wire_count);
    case 6:
        return s.faults;
    case 7:
        return s.zero_fill_count;
    case 8:
        return s.reactivations;
    case 9:
        return s.pageins;
    case 10:
        return s.pageouts;
    case 11:
        return s.hits;
    case 12:
        return s.lookups;
    case 13:
        return kilobytes(s.wire_count) + kilobytes(s.active_count) + kilobytes(s.inactive_count);
    case -1:
        return vm.vmCount;
    case -2:
        return vm.pageSize;
    case -3:
        return vm.status;
    default:
        return -4;
    }
}

void sysprobe_vmi(t_sysprobe* x, long k)
{
    long answer;
    {
        std::lock_guard<std::mutex> lock(vmLock());
        answer = vm_answer(k);
    }
    outlet_int(x->outlet, answer);
}

} // namespace

// ---- setup ----

int sysprobe_setup()
{
    setup(&sysprobe_class, sysprobe_new, nullptr, static_cast<long>(sizeof(t_sysprobe)), nullptr,
          A_NOTHING);
    addmess(sysprobe_sysint, "sysint", A_LONG, A_LONG, A_NOTHING);
    addmess(sysprobe_systr, "systr", A_LONG, A_LONG, A_NOTHING);
    addmess(sysprobe_vmi, "vmi", A_LONG, A_NOTHING);
    return 0;
}
