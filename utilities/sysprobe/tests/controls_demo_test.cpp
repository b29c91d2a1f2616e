// The control objects' demo patch plays, and shows what it says it shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

TEST(ControlsDemo, ReportsTheMachineAndSwitchesLabelsTogether)
{
    const std::string command =
        std::string(HOSTRUN) + " " + VINDRASOL_SOURCE_DIR + "/demo/controls.patch -t 3 2>/dev/null";
    FILE* run = ::popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, run)) > 0;)
        out.append(chunk, n);
    ASSERT_EQ(::pclose(run), 0) << out;
    const std::string cpus = "cpus: int " + std::to_string(::sysconf(_SC_NPROCESSORS_CONF)) + "\n";
    EXPECT_NE(out.find(cpus), std::string::npos) << out;
    EXPECT_NE(out.find("system: Linux\nstatus: int 0\nstatus: int 0\nfree_kb: int "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("play: set Bajao\ntitle: set Sur\n"
                       "play: set Jouer\ntitle: set Accord\ntitle: set Accord\n"
                       "changes: int 3\nchanges: int 4\nchanges: float 4\n"),
              std::string::npos)
        << out;
}
