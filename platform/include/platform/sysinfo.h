// System information in the shape of the BSD and Mach calls the plug-ins make:
// two-level `sysctl` names with their Darwin numbers, and the host's page size and
// virtual-memory statistics.
//
// Read only, and answered at call time from a source: the machine's own (sysconf,
// uname and /proc on Linux) unless a test installs another. What Linux has no
// counterpart for is 0; see vm_statistics below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/api.h"

namespace platform
{

// ---- names ----

constexpr int CTL_KERN = 1;
constexpr int CTL_HW = 6;

// Texts count their terminating NUL in their size.
constexpr int KERN_OSTYPE = 1;         // text: the system's name, "Linux"
constexpr int KERN_OSRELEASE = 2;      // text
constexpr int KERN_VERSION = 4;        // text
constexpr int KERN_MAXFILES = 7;       // 32-bit int
constexpr int KERN_ARGMAX = 8;         // 32-bit int
constexpr int KERN_HOSTNAME = 10;      // text
constexpr int KERN_POSIX1 = 17;        // 32-bit int
constexpr int KERN_NGROUPS = 18;       // 32-bit int
constexpr int KERN_NISDOMAINNAME = 22; // text
constexpr int KERN_MAXFILESPERPROC = 29;
constexpr int KERN_MAXPROCPERUID = 30;

constexpr int HW_MACHINE = 1;   // text
constexpr int HW_MODEL = 2;     // text
constexpr int HW_NCPU = 3;      // 32-bit int: the CPU count
constexpr int HW_BYTEORDER = 4; // 32-bit int: 1234 or 4321
constexpr int HW_PHYSMEM = 5;   // 32-bit int: bytes, at most 2^31 - 1
constexpr int HW_PAGESIZE = 7;  // 32-bit int
constexpr int HW_MACHINE_ARCH = 12;
constexpr int HW_CACHELINE = 16;
constexpr int HW_L1ICACHESIZE = 17;
constexpr int HW_L1DCACHESIZE = 18;
constexpr int HW_L2CACHESIZE = 20;
constexpr int HW_L3CACHESIZE = 22;
constexpr int HW_MEMSIZE = 24;  // 64-bit unsigned: bytes
constexpr int HW_AVAILCPU = 25; // 32-bit int: CPUs online

// ---- Mach types ----

typedef std::uint32_t natural_t;
typedef std::int32_t integer_t;
typedef int kern_return_t;
typedef std::uint32_t host_t;
typedef std::uintptr_t vm_size_t;
typedef int host_flavor_t;
typedef integer_t* host_info_t;
typedef natural_t mach_msg_type_number_t;

constexpr kern_return_t KERN_SUCCESS = 0;
constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;
constexpr kern_return_t KERN_FAILURE = 5;
constexpr kern_return_t KERN_RESOURCE_SHORTAGE = 6;
constexpr kern_return_t KERN_INVALID_HOST = 22;

constexpr host_flavor_t HOST_VM_INFO = 2;

// The counters in Darwin's order. Counters wrap at 2^32. From Linux:
//   free_count        /proc/vmstat nr_free_pages
//   active_count      nr_active_anon + nr_active_file
//   inactive_count    nr_inactive_anon + nr_inactive_file
//   wire_count        memory the kernel cannot page out, from /proc/meminfo:
//                     Unevictable + SUnreclaim + KernelStack + PageTables
//   faults            pgfault
//   reactivations     pgactivate
//   pageins, pageouts pgpgin, pgpgout (kilobytes) in pages
// Linux keeps no zero-fill, copy-on-write, lookup, hit, purgeable or speculative
// counts: those are 0.
struct vm_statistics
{
    natural_t free_count;
    natural_t active_count;
    natural_t inactive_count;
    natural_t wire_count;
    natural_t zero_fill_count;
    natural_t reactivations;
    natural_t pageins;
    natural_t pageouts;
    natural_t faults;
    natural_t cow_faults;
    natural_t lookups;
    natural_t hits;
    natural_t purgeable_count;
    natural_t purges;
    natural_t speculative_count;
};
typedef vm_statistics vm_statistics_data_t;
static_assert(sizeof(vm_statistics) == 15 * sizeof(natural_t), "vm_statistics is words only");

// Words of vm_statistics that a caller may ask for: through hits, through purges, all.
constexpr mach_msg_type_number_t HOST_VM_INFO_REV0_COUNT = 12;
constexpr mach_msg_type_number_t HOST_VM_INFO_REV1_COUNT = 14;
constexpr mach_msg_type_number_t HOST_VM_INFO_COUNT = 15;

// ---- calls ----

// The value of the name of namelen numbers (always two here) into oldp, *oldlenp
// bytes at most; *oldlenp becomes the bytes written. With oldp null, *oldlenp
// becomes the value's size. 0, or -1 with errno: ENOENT no such name, ENOMEM oldp
// too short (what fits is written), EINVAL a name not of two numbers, EPERM any
// attempt to set a value (newp not null).
PLATFORM_API int sysctl(int* name, unsigned namelen, void* oldp, std::size_t* oldlenp, void* newp,
                        std::size_t newlen);

// The handle of this host for the two calls below.
PLATFORM_API host_t mach_host_self();
PLATFORM_API kern_return_t host_page_size(host_t host, vm_size_t* size);
// Fills min(*count, HOST_VM_INFO_COUNT) words of a vm_statistics at info and sets
// *count to that. Fails, writing nothing, for another flavour, *count below
// HOST_VM_INFO_REV0_COUNT or statistics that cannot be read.
PLATFORM_API kern_return_t host_statistics(host_t host, host_flavor_t flavor, host_info_t info,
                                           mach_msg_type_number_t* count);

// ---- sources ----

// Where the answers come from. Called on whatever thread asks.
class SystemInfoSource
{
public:
    virtual ~SystemInfoSource() = default;
    // The bytes of name {a, b} (a text with its NUL); false when there is no such name.
    virtual bool value(int a, int b, std::string& bytes) = 0;
    virtual bool pageSize(vm_size_t& size) = 0;
    virtual bool vmStatistics(vm_statistics_data_t& stats) = 0;
};

// Answers from source from now on; null returns to the machine's own. The source
// must outlive its use.
PLATFORM_API void set_system_info_source(SystemInfoSource* source);

} // namespace platform
