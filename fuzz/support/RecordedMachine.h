// The machine's system information read once, before the first input, and given back
// from then on: what the machine's own source reads from /proc at every question is
// no fuzz input, and reading it was most of an input's time.
#pragma once

namespace fuzzsupport
{

// Records every system name that answers, the page size and the memory statistics,
// and installs them as the source of every later answer; call once.
void answerFromRecordedMachine();

} // namespace fuzzsupport
