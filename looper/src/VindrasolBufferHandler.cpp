/*
 * Keeps one static bank of handlers, one for each track of each loop, tied by name to the host's
 * buffers. The bank fills itself once, either through the loader or on the first slot request, and
 * later calls reuse the same handlers. slot indexes without checks, while boundSlot tests the
 * bank, the range and the samples first and answers null if one fails.
 */
#include "looper/VindrasolBufferHandler.h"

#include "host/scheduler.h"
#include "looper/Messages.h"

const char* const VindrasolBufferHandler::_TRACK_NAMES[kSlots] = {
    "una", "deuxa", "troisa", "quatrea", "cinqa", "sixa", "septa", "huita", "neufa", "dixa",
    "unb", "deuxb", "troisb", "quatreb", "cinqb", "sixb", "septb", "huitb", "neufb", "dixb",
    "unc", "deuxc", "troisc", "quatrec", "cinqc", "sixc", "septc", "huitc", "neufc", "dixc"};

VindrasolBufferHandler VindrasolBufferHandler::_VindrasolBufferHandler;

VindrasolBufferHandler* _bufferHandler = nullptr;

void VindrasolBufferHandler::initialize()
{
    if (initialized != 0)
        return;
    printMessage("VindrasolBufferHandler 1.0, built " __DATE__ " " __TIME__);
    // Set before binding, so that a slot reached while binding cannot start again.
    initialized = 1;
    for (int loop = 0; loop < kLoops; ++loop)
    {
        for (int track = 0; track < kTracks; ++track)
        {
            // Loop 1, track 9 gives 1 * 10 + 9 = 19, the entry "dixb".
            const int index = loop * kTracks + track;
            auto* handler = new BufferHandler(gensym(_TRACK_NAMES[index]));
            refs[index] = handler;
            // A name without a buffer still keeps its handler, so only bound ones are stamped.
            if (handler->buffer != nullptr)
                handler->buffer->b_modtime = static_cast<int32_t>(gettime());
        }
    }
    printMessage("VindrasolBufferHandler initialized");
}

BufferHandler* VindrasolBufferHandler::slot(int loop, int track)
{
    if (initialized == 0)
        initialize();
    return refs[loop * kTracks + track];
}

BufferHandler* VindrasolBufferHandler::boundSlot(VindrasolBufferHandler* bank, int loop, int track)
{
    if (bank == nullptr || !isLoop(loop) || !isTrack(track))
        return nullptr;
    BufferHandler* handler = bank->slot(loop, track);
    return handler->withSamples() != nullptr ? handler : nullptr;
}
