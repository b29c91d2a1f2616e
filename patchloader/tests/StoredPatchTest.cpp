// End to end: the store the build wrote from the demo patches, carried by the plug-in,
// rebuilt by tolvexbox in a runner patch, played by hostrun.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "patchstore/ArgumentWriter.h"
#include "testsupport/TempFolder.h"

namespace
{

using testsupport::slurp;

struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

class StoredPatch : public ::testing::Test
{
protected:
    Outcome run(const std::string& patch, const std::string& options)
    {
        const std::string command = std::string(HOSTRUN) + " " + patch + " " + options + " >" +
                                    temp.file("out") + " 2>" + temp.file("err");
        const int status = std::system(command.c_str());
        return Outcome{WEXITSTATUS(status), slurp(temp.file("out")), slurp(temp.file("err"))};
    }

    // The root mean square of each channel of the rendered file.
    std::vector<double> loudness()
    {
        SF_INFO info{};
        SNDFILE* f = sf_open(temp.file("out.wav").c_str(), SFM_READ, &info);
        if (f == nullptr)
            return {};
        std::vector<float> data(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_float(f, data.data(), info.frames);
        sf_close(f);
        std::vector<double> rms(static_cast<std::size_t>(info.channels), 0.0);
        for (std::size_t i = 0; i < data.size(); ++i)
            rms[i % rms.size()] += static_cast<double>(data[i]) * data[i];
        for (double& r : rms)
            r = std::sqrt(r / static_cast<double>(info.frames));
        return rms;
    }

    testsupport::TempFolder temp;
};

TEST_F(StoredPatch, TheDemoPatchIsRebuiltAndPlays)
{
    const Outcome r = run(TOLVEXBOX_DEMO_PATCH, "--print-patch -t 3 -o " + temp.file("out.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
    // The drone with its four outlets connected, started by the toggle's saved value,
    // and the shruti box playing through its subpatcher's outlet.
    for (const char* line :
         {"  box 0: vd~\n",
          "  box 2: toggle\n    @patching_rect 20 20 20 20\n    @varname start\n    value 1\n",
          "  connect 0 3 1 1\n", "  connect 2 0 19 0 -1\n", "  box 21: p shruti\n",
          "      connect 1 0 2 0\n", "  connect 21 0 22 1\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    const std::vector<double> rms = loudness();
    ASSERT_EQ(rms.size(), 2u);
    EXPECT_GT(rms[0], 0.01);
    EXPECT_GT(rms[1], 0.01);
}

TEST_F(StoredPatch, AWrongKeyBuildsNothing)
{
    const std::vector<std::string> args =
        objectArguments("tampura", "a key it was not written with");
    ASSERT_EQ(args.size(), 3u);
    const std::string patch = temp.file("wrong.patch");
    std::ofstream(patch) << "object t tolvexbox " << args[0] << " " << args[1] << " " << args[2]
                         << "\n";
    const Outcome r = run(patch, "--print-patch -t 0.1 -o " + temp.file("out.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("error: Error decompress data\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out,
              "patcher\n  box 0: tolvexbox " + args[0] + " " + args[1] + " " + args[2] + "\n");
}

TEST_F(StoredPatch, TheWriterSaysWhyItRefusesADescription)
{
    const std::string description = temp.file("bad.txt");
    const std::string key = temp.file("key");
    std::ofstream(description) << "d { b { s = \"print\" } x = 12ab }\n";
    std::ofstream(key) << "a demo key\n";
    const std::string command = std::string(PATCHSTORE) + " write " + temp.file("store") + " " +
                                key + " d=" + description + " 2>" + temp.file("err");
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    EXPECT_NE(slurp(temp.file("err")).find("Illegal symbol at " + description + ":1.26-29"),
              std::string::npos)
        << slurp(temp.file("err"));
}

TEST_F(StoredPatch, TheWriterRefusesAStoreInWhichAnEntryBuildsItself)
{
    const std::string key = temp.file("key");
    std::ofstream(key) << "a demo key\n";
    auto box = [](const std::string& name)
    {
        const std::vector<std::string> args = objectArguments(name, "a demo key");
        return "b { s = \"tolvexbox " + args[0] + " " + args[1] + " " + args[2] + "\" }";
    };
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries; // name, description
        const char* refused; // the entry named, or null when the store is written
    };
    for (const Case& c : std::vector<Case>{
             {"itself", {{"self", "d { b { s = \"print\" } " + box("self") + " }"}}, "self"},
             // The way back in a subpatcher; the entry named first closes the loop.
             {"through another",
              {{"a", "d { " + box("b") + " }"},
               {"b", "d { b { s = \"p inner\" p { " + box("a") + " } } }"}},
              "a"},
             {"no loop",
              {{"a", "d { " + box("b") + " " + box("b") + " }"}, {"b", "d { }"}},
              nullptr},
         })
    {
        SCOPED_TRACE(c.what);
        std::string command = std::string(PATCHSTORE) + " write " + temp.file("store") + " " + key;
        for (const auto& [name, description] : c.entries)
        {
            std::ofstream(temp.file(name + ".txt")) << description << "\n";
            command += " " + name + "=" + temp.file(name + ".txt");
        }
        command += " 2>" + temp.file("err");
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), c.refused ? 1 : 0);
        EXPECT_EQ(slurp(temp.file("err")), c.refused
                                               ? "patchstore: " + std::string(c.refused) +
                                                     " builds itself through its tolvexbox boxes\n"
                                               : "");
    }
}

TEST_F(StoredPatch, ThePlugInHoldsNoPlaintext)
{
    const std::string module = slurp(TOLVEXBOX_MODULE);
    ASSERT_FALSE(module.empty());
    for (const char* text : {"tampura_middle", "shruti_low", "sffs", "oofs", "nsfgt"})
        EXPECT_EQ(module.find(text), std::string::npos) << text;
}

} // namespace
