#include "PatchFile.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

bool read_patch_file(const std::string& path, std::string& text, std::string& reason)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    {
        reason = "a folder, not a patch file";
        return false;
    }
    std::ifstream in(path);
    if (!in)
    {
        reason = "file missing or unreadable";
        return false;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    return true;
}

std::string patch_folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool read_patch_lines(const std::string& text, std::vector<PatchLine>& lines, int& bad_line,
                      std::string& reason)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        PatchLine parsed{number, {}};
        std::size_t i = 0;
        while (i < line.size())
        {
            const char c = line[i];
            if (c == ' ' || c == '\t' || c == '\r')
            {
                ++i;
                continue;
            }
            if (c == '#')
                break;
            PatchToken token{"", c == '"'};
            if (token.quoted)
            {
                const std::size_t end = line.find('"', i + 1);
                if (end == std::string::npos)
                {
                    bad_line = number;
                    reason = "unterminated quoted text";
                    return false;
                }
                token.text = line.substr(i + 1, end - i - 1);
                i = end + 1;
            }
            else
            {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                       line[i] != '#')
                    token.text += line[i++];
            }
            parsed.tokens.push_back(token);
        }
        if (!parsed.tokens.empty())
            lines.push_back(parsed);
    }
    return true;
}
