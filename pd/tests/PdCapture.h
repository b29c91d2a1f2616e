// A stand-in for writesf~ in the Pd test patches that loses nothing: each channel is
// recorded into an array of its own, and soundfiler writes the arrays at once when
// asked. writesf~ writes from a thread of its own, which batch mode can outrun on a
// busy machine, so its file could come out short or missing.
#pragma once

#include <sstream>
#include <string>

namespace pdtest
{

// A subpatch box "pd capture" with one signal inlet per channel, from the left, each
// recording frames samples from the vector after capture_start().
inline std::string capture_box(int channels, long frames, int x, int y)
{
    std::ostringstream s;
    s << "#N canvas 0 0 600 300 capture 0;\n";
    for (int c = 1; c <= channels; ++c)
        s << "#X obj " << 100 * c << " 10 inlet~;\n"
          << "#X obj " << 100 * c << " 40 tabwrite~ capture" << c << ";\n"
          << "#X obj " << 100 * c << " 70 array define capture" << c << " " << frames << ";\n";
    s << "#X obj 10 100 r capture-start;\n#X obj 10 130 r capture-write;\n"
      << "#X obj 10 160 soundfiler;\n";
    const int start = 3 * channels, write = start + 1, filer = start + 2;
    for (int c = 0; c < channels; ++c)
        s << "#X connect " << 3 * c << " 0 " << 3 * c + 1 << " 0;\n"
          << "#X connect " << start << " 0 " << 3 * c + 1 << " 0;\n";
    s << "#X connect " << write << " 0 " << filer << " 0;\n"
      << "#X restore " << x << " " << y << " pd capture;\n";
    return s.str();
}

// A message box's text that starts the recording.
inline std::string capture_start()
{
    return "\\; capture-start bang";
}

// A message box's text that writes the recording to wav as 32-bit floats, then quits.
inline std::string capture_write_and_quit(const std::string& wav, int channels)
{
    std::string s = "\\; capture-write write -bytes 4 " + wav;
    for (int c = 1; c <= channels; ++c)
        s += " capture" + std::to_string(c);
    return s + " \\; pd quit";
}

} // namespace pdtest
