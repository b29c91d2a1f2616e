// The promises of a sound load, whatever the file held.
#pragma once

class BufferAudio;

namespace fuzzsupport
{

// A load that succeeded left every sample of its first two channels in place, readable
// and finite, with their peak measured; one that failed left nothing marked loaded.
void checkLoad(bool ok, const BufferAudio& b);

} // namespace fuzzsupport
