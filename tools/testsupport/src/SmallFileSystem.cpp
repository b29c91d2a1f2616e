#include "testsupport/SmallFileSystem.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace testsupport
{

namespace
{

bool writeText(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && whole;
}

// A mount namespace of this process alone, entered once; false where the machine
// allows none.
bool inOwnMountNamespace()
{
    static const bool entered = []
    {
        if (::unshare(CLONE_NEWNS) != 0)
        {
            const std::string uid = std::to_string(::getuid());
            const std::string gid = std::to_string(::getgid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
                !writeText("/proc/self/setgroups", "deny") ||
                !writeText("/proc/self/uid_map", "0 " + uid + " 1") ||
                !writeText("/proc/self/gid_map", "0 " + gid + " 1"))
                return false;
        }
        // What is mounted from here on stays out of every other namespace.
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return entered;
}

} // namespace

SmallFileSystem::SmallFileSystem(std::size_t bytes, bool readOnly)
    : mounted_(inOwnMountNamespace() &&
               ::mount("tmpfs", mountPoint_.path().c_str(), "tmpfs", readOnly ? MS_RDONLY : 0,
                       ("size=" + std::to_string(bytes)).c_str()) == 0)
{
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted_)
        ::umount2(mountPoint_.path().c_str(), MNT_DETACH);
}

bool SmallFileSystem::makeReadOnly()
{
    return mounted_ && ::mount(nullptr, mountPoint_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                               nullptr) == 0;
}

} // namespace testsupport
