// A small tmpfs of the test process's own, so that a test can fill a real file system
// or write to a read-only one. It is mounted in a mount namespace that only this
// process and the programs it starts see, made inside a user namespace of its own
// where the process lacks the privilege.
#pragma once

#include <cstddef>
#include <string>

#include "testsupport/TempFolder.h"

namespace testsupport
{

class SmallFileSystem
{
public:
    // bytes of room at a new, empty folder, read-only if asked; mounted() says whether
    // the machine allowed it (the folder is there either way).
    explicit SmallFileSystem(std::size_t bytes, bool readOnly = false);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return mountPoint_.path(); }
    std::string file(const std::string& name) const { return mountPoint_.file(name); }
    // Makes the mounted file system read-only from here on; false when that fails.
    bool makeReadOnly();

private:
    const TempFolder mountPoint_;
    bool mounted_;
};

} // namespace testsupport
