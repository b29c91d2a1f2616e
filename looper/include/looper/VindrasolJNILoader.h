// The library's set-up.
#pragma once

struct VindrasolJNILoader
{
    // Connects the entries to the bank and binds it on the first call.
    static void init();
};
