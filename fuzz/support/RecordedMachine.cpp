#include "RecordedMachine.h"

#include <cstddef>
#include <string>

#include "platform/FixedSystemInfo.h"
#include "platform/sysinfo.h"

namespace fuzzsupport
{

namespace
{

// Wider than the numbers the machine knows (top levels 1 and 6, second levels up to
// 30), so that every name it answers is kept and every other stays unknown.
const int kTopLevels = 16;
const int kSecondLevels = 64;

} // namespace

void answerFromRecordedMachine()
{
    static platform::FixedSystemInfo recorded;
    for (int a = 0; a < kTopLevels; ++a)
        for (int b = 0; b < kSecondLevels; ++b)
        {
            int name[2] = {a, b};
            std::size_t size = 0;
            if (platform::sysctl(name, 2, nullptr, &size, nullptr, 0) != 0)
                continue;
            std::string bytes(size, '\0');
            if (platform::sysctl(name, 2, &bytes[0], &size, nullptr, 0) != 0)
                continue;
            bytes.resize(size);
            recorded.setBytes(a, b, bytes);
        }
    const platform::host_t host = platform::mach_host_self();
    platform::vm_size_t page = 0;
    if (platform::host_page_size(host, &page) == platform::KERN_SUCCESS)
        recorded.page = page;
    else
        recorded.page.reset();
    platform::vm_statistics_data_t stats{};
    platform::mach_msg_type_number_t count = platform::HOST_VM_INFO_COUNT;
    if (platform::host_statistics(host, platform::HOST_VM_INFO,
                                  reinterpret_cast<platform::host_info_t>(&stats),
                                  &count) == platform::KERN_SUCCESS)
        recorded.statistics = stats;
    else
        recorded.statistics.reset();
    platform::set_system_info_source(&recorded);
}

} // namespace fuzzsupport
