#include "PatchFile.h"

#include <sys/stat.h>

#include <algorithm>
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

// A run of characters at a time, through the string's own searches, rather than one
// character at a time: the fuzz targets read a patch for every input.
bool read_patch_lines(const std::string& text, std::vector<PatchLine>& lines, int& bad_line,
                      std::string& reason)
{
    int number = 0;
    for (std::size_t start = 0; start < text.size();)
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        PatchLine parsed{number, {}};
        // The line end is no blank: the search stops there at the latest.
        for (std::size_t i = text.find_first_not_of(" \t\r", start); i < end;
             i = text.find_first_not_of(" \t\r", i))
        {
            if (text[i] == '#')
                break;
            PatchToken token{"", text[i] == '"'};
            if (token.quoted)
            {
                const std::size_t close = text.find('"', i + 1);
                if (close >= end)
                {
                    bad_line = number;
                    reason = "unterminated quoted text";
                    return false;
                }
                token.text.assign(text, i + 1, close - i - 1);
                i = close + 1;
            }
            else
            {
                const std::size_t stop = std::min(text.find_first_of(" \t\r#\n", i), end);
                token.text.assign(text, i, stop - i);
                i = stop;
            }
            // A name would end at the NUL wherever it goes: refused rather than cut short.
            const std::size_t nul = token.text.find('\0');
            if (nul != std::string::npos)
            {
                bad_line = number;
                reason = "a NUL byte inside the word \"" + token.text.substr(0, nul) + "\"";
                return false;
            }
            parsed.tokens.push_back(std::move(token));
        }
        if (!parsed.tokens.empty())
            lines.push_back(std::move(parsed));
        start = end + 1;
    }
    return true;
}
