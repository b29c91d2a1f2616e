// The runner's patch files: one directive a line.
//
//   object ID CLASS [ARG...]
//   connect ID OUTLET ID INLET
//   send TIME ID MESSAGE [ARG...]
//   mute TIME ID 1|0
//
// Tokens are separated by blanks, "#" starts a comment, and a token in double
// quotes may hold blanks (it is always a symbol).
#pragma once

#include <string>
#include <vector>

struct PatchToken
{
    std::string text;
    bool quoted;
};

struct PatchLine
{
    int number;
    std::vector<PatchToken> tokens;
};

// The lines of text that hold tokens; false with reason and the line number set when
// a quote is left open or a token holds a NUL byte.
bool read_patch_lines(const std::string& text, std::vector<PatchLine>& lines, int& bad_line,
                      std::string& reason);

// The whole text of the patch file at path; false with reason set when it is missing,
// unreadable or a folder.
bool read_patch_file(const std::string& path, std::string& text, std::string& reason);

// The folder the patch file lies in, where the sound files it names are looked for
// first: "." for a bare file name.
std::string patch_folder_of(const std::string& path);
