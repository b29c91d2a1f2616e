// Sound files deleted or cut short while the drones play them: what a string loaded
// plays on, and a later selection of the file that has to read it again says why it
// cannot, and leaves the string with what it played.
#include <gtest/gtest.h>
#include <testsupport/Console.h>
#include <testsupport/SoundFiles.h>
#include <testsupport/TempFolder.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "DroneBox.h"

namespace
{

TEST(VanishedSounds, ADroneKeepsWhatItLoadedAndAFreshSelectionSaysWhyItCannot)
{
    host::set_console_echo({});
    testsupport::TempFolder folder;
    for (const char* className : {"vd~", "vds~"})
    {
        SCOPED_TRACE(className);
        const std::string deleted = folder.file(std::string(className) + "deleted.wav");
        const std::string cut = folder.file(std::string(className) + "cut.wav");
        const std::string copy = folder.file(std::string(className) + "copy.wav");
        for (const std::string& path : {deleted, cut, copy})
            ASSERT_TRUE(testsupport::writeWave(path, 44100, 1, testsupport::steady(0.5f)));
        DroneBox gone(className, deleted), short_(className, cut), twin(className, copy);
        host::dsp_start(44100, DroneBox::kN);
        host::dsp_tick();

        ASSERT_EQ(::unlink(deleted.c_str()), 0);
        ASSERT_EQ(::truncate(cut.c_str(), 100), 0);
        bool same = true;
        for (int v = 0; v < 50; ++v)
        {
            host::dsp_tick();
            same = same && gone.outlets() == twin.outlets() && short_.outlets() == twin.outlets();
        }
        EXPECT_TRUE(same);
        EXPECT_TRUE(twin.sounds());
        // Another string that names the file shares what is loaded: nothing is read.
        host::console_clear();
        gone.send("sffs", {host::long_atom(1), host::sym_atom(deleted.c_str())});
        EXPECT_TRUE(testsupport::errorLines().empty());
        gone.send("sffs", {host::long_atom(1), host::sym_atom("")});

        // Another sound lets the file go; selected again, it has to be read again.
        const std::string other =
            "::" + std::string(className[2] == 's' ? "shruti_low" : "tampura_low");
        host::console_clear();
        for (DroneBox* d : {&gone, &short_})
            d->send("sffs", {host::long_atom(0), host::sym_atom(other.c_str())});
        host::dsp_tick();
        gone.send("sffs", {host::long_atom(0), host::sym_atom(deleted.c_str())});
        short_.send("sffs", {host::long_atom(0), host::sym_atom(cut.c_str())});
        EXPECT_EQ(testsupport::errorLines(),
                  (std::vector<std::string>{
                      "Error while reading " + deleted + "\nError:" + std::strerror(ENOENT),
                      "TampuraSoundFile resource \"" + deleted + "\" not found",
                      "Can't read content of the buffer errno=0 : end of file\n",
                      "TampuraSoundFile resource \"" + cut + "\" not found"}));
        for (int v = 0; v < 5; ++v)
            host::dsp_tick();
        // A selection that fails changes nothing: the string plays on what it had.
        EXPECT_TRUE(gone.sounds());
        EXPECT_TRUE(short_.sounds());
        EXPECT_TRUE(twin.sounds());
        host::dsp_stop();
    }
}

} // namespace
