// The demo plays in stereo, and a seeded render can be made again byte for byte.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <testsupport/TempFolder.h>

namespace
{

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Demo : public ::testing::Test
{
protected:
    // Renders the first seconds of the demo, which reach every string.
    int render(const std::string& name, const std::string& options)
    {
        const std::string command = std::string(HOSTRUN) + " " + VINDRASOL_SOURCE_DIR +
                                    "/demo/demo.patch -t 4 -o " + dir + "/" + name + " " + options +
                                    " 2>" + dir + "/" + name + ".err";
        return WEXITSTATUS(std::system(command.c_str()));
    }

    testsupport::TempFolder folder;
    const std::string dir = folder.path();
};

TEST_F(Demo, ASeededRenderIsStereoAndRepeatsByteForByte)
{
    ASSERT_EQ(render("a.wav", "--seed 7 --strict"), 0) << slurp(dir + "/a.wav.err");
    ASSERT_EQ(render("b.wav", "--seed 7"), 0);
    const std::string a = slurp(dir + "/a.wav");
    EXPECT_EQ(a, slurp(dir + "/b.wav"));

    SF_INFO info{};
    SNDFILE* f = sf_open((dir + "/a.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(info.channels, 2);
    std::vector<float> s(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    // Pa and the first Sa, plucked in the first two seconds, sound left of the middle;
    // the second Sa and the lower Sa, in the next two, right of it.
    const std::size_t half = s.size() / 2;
    auto energy = [&](std::size_t from, std::size_t to, std::size_t channel)
    {
        double sum = 0.0;
        for (std::size_t i = from + channel; i < to; i += 2)
            sum += static_cast<double>(s[i]) * s[i];
        return sum;
    };
    EXPECT_GT(energy(0, half, 0), 1.5 * energy(0, half, 1));
    EXPECT_GT(energy(half, s.size(), 1), energy(half, s.size(), 0));
}

} // namespace
