#include "platform/sysinfo.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "LinuxSystemInfo.h"

namespace platform
{

namespace
{

constexpr host_t kThisHost = 0x103;

std::atomic<SystemInfoSource*> installed{nullptr};

SystemInfoSource& source()
{
    static SystemInfoSource* own = new LinuxSystemInfo; // never destroyed: asked during exit too
    SystemInfoSource* s = installed.load(std::memory_order_acquire);
    return s ? *s : *own;
}

int fail(int code)
{
    errno = code;
    return -1;
}

} // namespace

void set_system_info_source(SystemInfoSource* s)
{
    installed.store(s, std::memory_order_release);
}

int sysctl(int* name, unsigned namelen, void* oldp, std::size_t* oldlenp, void* newp, std::size_t)
{
    if (newp != nullptr)
        return fail(EPERM);
    if (name == nullptr || namelen != 2 || (oldp != nullptr && oldlenp == nullptr))
        return fail(EINVAL);
    std::string bytes;
    try
    {
        if (!source().value(name[0], name[1], bytes))
            return fail(ENOENT);
    }
    catch (...)
    {
        return fail(ENOMEM);
    }
    if (oldp == nullptr)
    {
        if (oldlenp != nullptr)
            *oldlenp = bytes.size();
        return 0;
    }
    const std::size_t n = *oldlenp < bytes.size() ? *oldlenp : bytes.size();
    std::memcpy(oldp, bytes.data(), n);
    *oldlenp = n;
    return n < bytes.size() ? fail(ENOMEM) : 0;
}

host_t mach_host_self()
{
    return kThisHost;
}

kern_return_t host_page_size(host_t host, vm_size_t* size)
{
    if (host != kThisHost)
        return KERN_INVALID_HOST;
    if (size == nullptr)
        return KERN_INVALID_ARGUMENT;
    vm_size_t page = 0;
    try
    {
        if (!source().pageSize(page))
            return KERN_FAILURE;
    }
    catch (...)
    {
        return KERN_RESOURCE_SHORTAGE;
    }
    *size = page;
    return KERN_SUCCESS;
}

kern_return_t host_statistics(host_t host, host_flavor_t flavor, host_info_t info,
                              mach_msg_type_number_t* count)
{
    if (host != kThisHost)
        return KERN_INVALID_HOST;
    if (flavor != HOST_VM_INFO || info == nullptr || count == nullptr)
        return KERN_INVALID_ARGUMENT;
    if (*count < HOST_VM_INFO_REV0_COUNT)
        return KERN_FAILURE;
    vm_statistics_data_t stats{};
    try
    {
        if (!source().vmStatistics(stats))
            return KERN_FAILURE;
    }
    catch (...)
    {
        return KERN_RESOURCE_SHORTAGE;
    }
    const mach_msg_type_number_t words = *count < HOST_VM_INFO_COUNT ? *count : HOST_VM_INFO_COUNT;
    std::memcpy(info, &stats, words * sizeof(integer_t));
    *count = words;
    return KERN_SUCCESS;
}

} // namespace platform
