// The definitions text that the rk~ and engine tests play, given to the book before
// the first engine is made. Its one tap, k, is a steady 0.5 for kTapFrames frames.
//
// Layas: Slow from 30 to 60, Medium from 60 to 120, Fast 120 alone.
// T-One-Basic, 4 beats of one slot, "2+2": phrases Slow, Medium (main), Fast; the
//   bol of every beat is ka (label "ka") but Medium's second, ki_x (label "ki").
// T-Free-Loose, 2 beats, no divisions: Open (Slow, main), then Held without a laya.
// T-Tail-Mixed, 2 beats: Plain without a laya, then Quick (Fast, main).
// T-Empty-None: its one phrase does not fit its beats, so it has none.
#pragma once

#include <string>

namespace rktest
{

const int kTapFrames = 8000;
const float kTap = 0.5f;

// Writes the tap's sound and sets the book's loader; once per process.
void useTestDefinitions();
// The book is loaded from text instead, when the first engine is made.
void useDefinitions(const std::string& text);

// The code that "st" takes for a unique name: 'A' plus each byte's high four bits,
// then 'A' plus its low four.
std::string letterPairs(const std::string& text);

} // namespace rktest
