// make-sounds: synthesises the sounds the instruments ship, deterministically.
//
//   make-sounds KIND DIR [NAME...]   writes DIR/NAME.spcmi for each NAME (all of KIND
//                                    when none is named)
//   make-sounds --strings            prints the tampura takes' strings, one a line:
//                                    NAME MATERIAL DIAMETER_MM LENGTH_M TENSION_N
//
// KIND is tampura (each string its own take), shruti (reed drones that loop without
// a seam) or tabla (the strokes of both drums). Files are SPCMI, 32-bit float, 44.1 kHz.
#include <cstdio>
#include <string>
#include <vector>

#include "ShrutiDrones.h"
#include "Sound.h"
#include "TablaStrokes.h"
#include "tampura/TampuraTakes.h"

namespace
{

struct Kind
{
    const char* name;
    std::vector<std::string> (*names)();
    bool (*render)(const std::string& name, sounds::Sound& out);
};

const Kind kKinds[] = {{"tampura", sounds::tampuraTakeNames, sounds::renderTampuraTake},
                       {"shruti", sounds::shrutiDroneNames, sounds::renderShrutiDrone},
                       {"tabla", sounds::tablaStrokeNames, sounds::renderTablaStroke}};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && argv[1] == std::string("--strings"))
    {
        for (const sounds::TakeString& s : sounds::tampuraTakeStrings())
            std::printf("%s %s %.2f %.3f %.1f\n", s.name.c_str(), s.material, s.diameter * 1e3,
                        s.length, s.tension);
        return 0;
    }
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: make-sounds tampura|shruti|tabla DIR [NAME...]\n"
                             "       make-sounds --strings\n");
        return 2;
    }
    const std::string dir = argv[2];
    for (const Kind& kind : kKinds)
    {
        if (kind.name != std::string(argv[1]))
            continue;
        std::vector<std::string> names(argv + 3, argv + argc);
        if (names.empty())
            names = kind.names();
        for (const std::string& name : names)
        {
            sounds::Sound sound;
            if (!kind.render(name, sound))
            {
                std::fprintf(stderr, "make-sounds: no %s sound named %s\n", kind.name,
                             name.c_str());
                return 2;
            }
            if (!sounds::writeSpcmi(dir + "/" + name + ".spcmi", name, sound))
                return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "make-sounds: unknown kind %s\n", argv[1]);
    return 2;
}
