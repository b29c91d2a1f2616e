#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport
{

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "vindrasol-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::file(const std::string& relative) const
{
    return path_ + "/" + relative;
}

std::string TempFolder::folder(const std::string& relative) const
{
    const std::string p = file(relative);
    fs::create_directories(p);
    return p;
}

TempFile::TempFile(const std::string& name) : path(folder.file(name)) {}

TempFile::TempFile(const std::string& name, const Bytes& bytes) : TempFile(name)
{
    write(bytes);
}

bool TempFile::write(const Bytes& bytes) const
{
    return writeFile(path, bytes);
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
