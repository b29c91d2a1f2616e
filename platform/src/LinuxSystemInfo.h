// The machine's own answers on Linux: sysconf, uname and /proc, read at each call.
#pragma once

#include "platform/sysinfo.h"

namespace platform
{

class LinuxSystemInfo : public SystemInfoSource
{
public:
    bool value(int a, int b, std::string& bytes) override;
    bool pageSize(vm_size_t& size) override;
    bool vmStatistics(vm_statistics_data_t& stats) override;
};

} // namespace platform
