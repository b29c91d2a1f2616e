// The sounds of a module, each loaded once: objects that select the same sound (a
// file, or "::" and the name of a bundle resource) share one buffer, counted by its
// holds. A file is the one a name finds in the object's folders (host/files.h); the
// version read is told apart by its size, modification time and inode: a file changed
// on disk since its load is loaded afresh for the next taker, and holders of the old
// copy keep theirs. A file gone since its load is not found, unless the taker holds
// its copy already. Message side only: the audio thread never takes or gives back.
#pragma once

#include "host/files.h"

class BufferAudio;

class SharedSounds
{
public:
    // A hold on the loaded samples of id, looked for in folders, read now unless a
    // current copy is held; null when they cannot be loaded (the reader has said why).
    // keep, a copy of id the caller holds already, is taken again when its file has
    // gone since.
    static BufferAudio* take(const char* id, const PatchFolders& folders,
                             const BufferAudio* keep = nullptr);
    // Gives back a hold that take gave; the last one frees the samples, so the caller
    // gives it back only once no vector can still read them. A buffer that did not
    // come from take is the caller's alone, and is freed.
    static void giveBack(BufferAudio* buffer);
    // The holds on buffer, 0 for one that is not held here.
    static int holds(const BufferAudio* buffer);
};
