#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "platform/bundles.h"

using namespace platform;

namespace
{

class Bundles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/bundlesXXXXXX";
        folder = mkdtemp(pattern);
        ::mkdir((folder + "/Resources").c_str(), 0755);
        std::ofstream(folder + "/Resources/drone.aif") << "x";
        ::mkdir((folder + "/Resources/dir.aif").c_str(), 0755);
        std::ofstream(folder + "/secret.aif") << "x";
        clear_bundles();
        register_bundle("org.example.test", folder.c_str());
    }
    void TearDown() override { clear_bundles(); }

    std::string find(const char* name, const char* type)
    {
        String* n = string_create_ascii(name);
        String* t = string_create_ascii(type);
        Location* loc =
            bundle_copy_resource_location(bundle_with_identifier("org.example.test"), n, t);
        unsigned char path[512] = "";
        const bool ok = loc && location_path(loc, true, path, sizeof path);
        release(loc);
        release(n);
        release(t);
        return ok ? reinterpret_cast<char*>(path) : "";
    }

    std::string folder;
};

} // namespace

TEST_F(Bundles, FindsResourcesByExactName)
{
    char real[4096];
    ASSERT_NE(realpath(folder.c_str(), real), nullptr);
    EXPECT_EQ(find("drone", "aif"), std::string(real) + "/Resources/drone.aif");
    EXPECT_EQ(find("Drone", "aif"), ""); // names are case-sensitive
    EXPECT_EQ(find("drone", "aiff"), "");
    EXPECT_EQ(find("dir", "aif"), ""); // only regular files
}

TEST_F(Bundles, NamesCannotLeaveTheResources)
{
    EXPECT_EQ(find("../secret", "aif"), "");
    EXPECT_EQ(find("..", "aif"), "");
    EXPECT_EQ(find("x/../../secret", "aif"), "");
}

TEST_F(Bundles, PathMustFitTheBuffer)
{
    String* n = string_create_ascii("drone");
    String* t = string_create_ascii("aif");
    Location* loc = bundle_copy_resource_location(bundle_with_identifier("org.example.test"), n, t);
    ASSERT_NE(loc, nullptr);
    unsigned char small[8];
    EXPECT_FALSE(location_path(loc, true, small, sizeof small));
    release(loc);
    release(n);
    release(t);
}

TEST_F(Bundles, RegistryAndMainBundle)
{
    EXPECT_EQ(bundle_with_identifier("org.example.none"), nullptr);
    EXPECT_EQ(main_bundle(), nullptr);
    set_main_bundle(folder.c_str());
    ASSERT_NE(main_bundle(), nullptr);
    EXPECT_STREQ(bundle_folder(main_bundle()), folder.c_str());
    set_main_bundle(nullptr);
    EXPECT_EQ(main_bundle(), nullptr);
}

TEST(BundleStrings, RefuseTextOutsideAscii)
{
    EXPECT_EQ(string_create_ascii("caf\xc3\xa9"), nullptr);
    EXPECT_EQ(string_create_ascii(nullptr), nullptr);
    String* s = string_create_ascii("plain");
    EXPECT_NE(s, nullptr);
    release(s);
}
