// Folders and files that a test makes and that go when the test is done.
#pragma once

#include <string>

#include "testsupport/Bytes.h"

namespace testsupport
{

// A new, empty folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of relative inside the folder; nothing is made.
    std::string file(const std::string& relative) const;
    // Makes the folder relative inside this one (and any folders above it); its path.
    std::string folder(const std::string& relative) const;

private:
    std::string path_;
};

// One file in a temporary folder of its own, written from bytes, gone with the object.
class TempFile
{
public:
    explicit TempFile(const std::string& name);
    TempFile(const std::string& name, const Bytes& bytes);

    // Replaces the file's contents; false when they cannot be written whole.
    bool write(const Bytes& bytes) const;

    const TempFolder folder;
    const std::string path; // folder/name
};

// A file's whole contents; empty when it cannot be read.
std::string slurp(const std::string& path);

} // namespace testsupport
