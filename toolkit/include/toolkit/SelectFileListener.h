// Choosing the sound files of an engine's strings.
#pragma once

class SelectFileListener
{
public:
    // True when the file loaded for string.
    virtual bool selectFile(long string, const char* fileName) = 0;
    virtual void activateString(long string) = 0;
    // selectFile for every string; true when any of them loaded.
    virtual bool selectFileForAll(const char* fileName) = 0;
    virtual void activateAllStrings() = 0;
    virtual ~SelectFileListener() = default;
};
