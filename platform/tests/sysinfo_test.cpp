#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FixedSystemInfo.h"
#include "platform/sysinfo.h"

using namespace platform;

namespace
{

struct Answer
{
    int rc;
    int error;
    std::string bytes; // as written, or the size a query gave as its decimal text
};

// sysctl of {a, b}; capacity -1 asks for the size only.
Answer ask(std::vector<int> name, long capacity, bool setting = false)
{
    std::vector<char> buffer(capacity > 0 ? static_cast<std::size_t>(capacity) : 1, '#');
    std::size_t length = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    int value = 1;
    errno = 0;
    const int rc = sysctl(name.data(), static_cast<unsigned>(name.size()),
                          capacity < 0 ? nullptr : buffer.data(), &length,
                          setting ? &value : nullptr, setting ? sizeof value : 0);
    const int error = errno;
    if (capacity < 0)
        return {rc, error, std::to_string(length)};
    return {rc, error, std::string(buffer.data(), std::min(length, buffer.size()))};
}

struct Fixed : ::testing::Test
{
    void SetUp() override { set_system_info_source(&fixed); }
    void TearDown() override { set_system_info_source(nullptr); }
    FixedSystemInfo fixed;
};

} // namespace

TEST_F(Fixed, SysctlAnswersInTheBsdShape)
{
    fixed.setText(CTL_KERN, KERN_OSTYPE, "abc");
    struct Case
    {
        const char* what;
        std::vector<int> name;
        long capacity;
        bool setting;
        Answer expected;
    } cases[] = {
        {"size query counts the NUL", {1, 1}, -1, false, {0, 0, "4"}},
        {"exact buffer", {1, 1}, 4, false, {0, 0, std::string("abc\0", 4)}},
        {"larger buffer: length is the value's", {1, 1}, 9, false, {0, 0, std::string("abc\0", 4)}},
        {"short buffer: what fits, ENOMEM", {1, 1}, 2, false, {-1, ENOMEM, "ab"}},
        {"unknown name", {1, 99}, 8, false, {-1, ENOENT, ""}},
        {"unknown name, size query", {1, 99}, -1, false, {-1, ENOENT, "0"}},
        {"one number", {1}, 8, false, {-1, EINVAL, ""}},
        {"three numbers", {1, 1, 0}, 8, false, {-1, EINVAL, ""}},
        {"setting is refused", {1, 1}, 8, true, {-1, EPERM, ""}},
    };
    for (const Case& c : cases)
    {
        const Answer a = ask(c.name, c.capacity, c.setting);
        EXPECT_EQ(a.rc, c.expected.rc) << c.what;
        EXPECT_EQ(c.expected.rc == 0 ? 0 : a.error, c.expected.error) << c.what;
        if (c.expected.rc == 0 || c.expected.error == ENOMEM)
        {
            EXPECT_EQ(a.bytes, c.expected.bytes) << c.what;
        }
    }
}

TEST_F(Fixed, HostStatisticsFillTheWordsAskedForOrNothing)
{
    vm_statistics_data_t stats{};
    natural_t* words = &stats.free_count;
    for (natural_t i = 0; i < HOST_VM_INFO_COUNT; ++i)
        words[i] = 100 + i;
    fixed.statistics = stats;
    fixed.page = 16384;
    const host_t host = mach_host_self();
    vm_size_t page = 0;
    EXPECT_EQ(host_page_size(host, &page), KERN_SUCCESS);
    EXPECT_EQ(page, 16384u);
    EXPECT_EQ(host_page_size(host + 1, &page), KERN_INVALID_HOST);

    struct Case
    {
        const char* what;
        host_t host;
        host_flavor_t flavor;
        mach_msg_type_number_t count;
        bool readable;
        kern_return_t rc;
        mach_msg_type_number_t filled;
    } cases[] = {
        {"revision 0", host, HOST_VM_INFO, 12, true, KERN_SUCCESS, 12},
        {"revision 1", host, HOST_VM_INFO, 14, true, KERN_SUCCESS, 14},
        {"more than there is", host, HOST_VM_INFO, 20, true, KERN_SUCCESS, 15},
        {"too few words", host, HOST_VM_INFO, 11, true, KERN_FAILURE, 0},
        {"another flavour", host, 3, 15, true, KERN_INVALID_ARGUMENT, 0},
        {"another host", host + 1, HOST_VM_INFO, 15, true, KERN_INVALID_HOST, 0},
        {"unreadable", host, HOST_VM_INFO, 15, false, KERN_FAILURE, 0},
    };
    for (const Case& c : cases)
    {
        fixed.statistics = c.readable ? std::optional<vm_statistics_data_t>(stats) : std::nullopt;
        std::vector<integer_t> out(20, -1);
        mach_msg_type_number_t count = c.count;
        EXPECT_EQ(host_statistics(c.host, c.flavor, out.data(), &count), c.rc) << c.what;
        EXPECT_EQ(count, c.rc == KERN_SUCCESS ? c.filled : c.count) << c.what;
        for (natural_t i = 0; i < 20; ++i)
            EXPECT_EQ(out[i], i < c.filled ? static_cast<integer_t>(100 + i) : -1)
                << c.what << ", word " << i;
    }
}

TEST(LinuxSystemInfo, NamesAnswerFromTheCLibrary)
{
    struct utsname u;
    ASSERT_EQ(::uname(&u), 0);
    const std::uint64_t memory = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                                 static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::int32_t memory32 =
        memory > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(memory);
    struct Case
    {
        int a, b;
        std::string bytes;
    } cases[] = {
        {CTL_HW, HW_NCPU,
         FixedSystemInfo::bytesOf(static_cast<std::int32_t>(::sysconf(_SC_NPROCESSORS_CONF)))},
        {CTL_HW, HW_PAGESIZE,
         FixedSystemInfo::bytesOf(static_cast<std::int32_t>(::sysconf(_SC_PAGESIZE)))},
        {CTL_HW, HW_PHYSMEM, FixedSystemInfo::bytesOf(memory32)},
        {CTL_HW, HW_MEMSIZE, FixedSystemInfo::bytesOf(memory)},
        {CTL_HW, HW_BYTEORDER, FixedSystemInfo::bytesOf(static_cast<std::int32_t>(1234))},
        {CTL_HW, HW_MACHINE, std::string(u.machine) + '\0'},
        {CTL_KERN, KERN_OSTYPE, std::string("Linux") + '\0'},
        {CTL_KERN, KERN_OSRELEASE, std::string(u.release) + '\0'},
        {CTL_KERN, KERN_HOSTNAME, std::string(u.nodename) + '\0'},
    };
    for (const Case& c : cases)
    {
        const Answer size = ask({c.a, c.b}, -1);
        EXPECT_EQ(size.rc, 0) << c.a << "," << c.b;
        EXPECT_EQ(size.bytes, std::to_string(c.bytes.size())) << c.a << "," << c.b;
        EXPECT_EQ(ask({c.a, c.b}, 256).bytes, c.bytes) << c.a << "," << c.b;
    }
    const Answer model = ask({CTL_HW, HW_MODEL}, 256);
    EXPECT_EQ(model.rc, 0);
    EXPECT_GT(model.bytes.size(), 1u);
    EXPECT_EQ(model.bytes.back(), '\0');
    EXPECT_EQ(ask({CTL_HW, 99}, 8).error, ENOENT);
}

TEST(LinuxSystemInfo, StatisticsComeFromProc)
{
    const host_t host = mach_host_self();
    vm_size_t page = 0;
    ASSERT_EQ(host_page_size(host, &page), KERN_SUCCESS);
    EXPECT_EQ(page, static_cast<vm_size_t>(::sysconf(_SC_PAGESIZE)));
    vm_statistics_data_t stats{};
    mach_msg_type_number_t count = HOST_VM_INFO_COUNT;
    ASSERT_EQ(host_statistics(host, HOST_VM_INFO, reinterpret_cast<host_info_t>(&stats), &count),
              KERN_SUCCESS);
    const auto pages = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES));
    EXPECT_GT(stats.free_count, 0u);
    EXPECT_GT(stats.wire_count, 0u);
    EXPECT_GT(stats.faults, 0u);
    EXPECT_LE(std::uint64_t{stats.free_count} + stats.active_count + stats.inactive_count +
                  stats.wire_count,
              pages);
    EXPECT_EQ(stats.zero_fill_count + stats.cow_faults + stats.lookups + stats.hits, 0u);
}
