// A small tmpfs of the test process's own, so that a test can fill a real file system
// or make it read-only. It is mounted in a mount namespace that only this process
// sees, made inside a user namespace of its own where the process lacks the privilege.
#pragma once

#include <cstddef>
#include <string>

#include <testsupport/TempFolder.h>

namespace looper_test
{

class SmallFileSystem
{
public:
    // bytes of room at a new folder; mounted() says whether the machine allowed it.
    explicit SmallFileSystem(std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    std::string file(const std::string& name) const { return mountPoint_.file(name); }
    // False when the remount fails.
    bool makeReadOnly();

private:
    const testsupport::TempFolder mountPoint_;
    bool mounted_;
};

} // namespace looper_test
