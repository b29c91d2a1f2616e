/*
 * Checks who owns what among stored programs: the manager deletes its listed programs and the
 * current one, each once, and a program keeps its own copy of its name and data. LoggedProgram
 * writes its name to a log when it is destroyed, so the log's order is the order of deletion. The
 * managers live in an inner scope, which makes their destructors run while the log still exists
 * and before it is checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "toolkit/OptionChangeListener.h"
#include "toolkit/VstProgramManager.h"

namespace
{

struct LoggedProgram : VstProgram
{
    LoggedProgram(const char* name, std::vector<std::string>* log)
        : VstProgram(name, nullptr, 0), log(log)
    {
    }
    // The name can still be read here, because the base class is destroyed only after this body.
    ~LoggedProgram() override { log->push_back(name); }
    std::vector<std::string>* log;
};

struct QualityOnly : OptionChangeListener
{
    void setQuality(long q) override { quality = q; }
    long getQuality() override { return quality; }
    long quality = 0;
};

} // namespace

TEST(OptionChangeListener, DefaultTexts)
{
    QualityOnly engine;
    EXPECT_STREQ(engine.getVersion(), "Version ?");
    EXPECT_STREQ(engine.getBuildDate(), __DATE__);
}

TEST(VstProgramManager, StartsEmpty)
{
    VstProgramManager manager;
    EXPECT_EQ(manager.programs, nullptr);
    EXPECT_EQ(manager.current, nullptr);
    EXPECT_EQ(manager.currentIndex, -1);
}

TEST(VstProgramManager, DeletesListedProgramsLastFirstThenCurrent)
{
    std::vector<std::string> log;
    {
        VstProgramManager manager;
        // Created first but expected last, so the order cannot come from the order of creation.
        manager.current = new LoggedProgram("D", &log);
        manager.programs = new VstProgramList;
        for (const char* name : {"A", "B", "C"})
            manager.programs->append(new LoggedProgram(name, &log));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A", "D"}));
}

TEST(VstProgramManager, ACurrentProgramAlsoListedIsDeletedOnce)
{
    std::vector<std::string> log;
    {
        VstProgramManager manager;
        manager.programs = new VstProgramList;
        manager.programs->append(new LoggedProgram("A", &log));
        manager.current = new LoggedProgram("B", &log);
        // B is now reachable twice. It has to go with the list, as its last element, and not again
        // as the current program.
        manager.programs->append(manager.current);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
}

TEST(VstProgram, CopiesItsNameCutAndItsData)
{
    const std::string longName(250, 'n');
    // The text holds a NUL in the middle, so sizeof gives 29 bytes, where a copy that stopped at
    // the first NUL would take 13 characters.
    const char data[] = "FLOAT_COUNT=0\0STRING_COUNT=0";
    VstProgram program(longName.c_str(), data, sizeof data);
    EXPECT_EQ(std::string(program.name), longName.substr(0, 199));
    ASSERT_EQ(program.dataSize, static_cast<int32_t>(sizeof data));
    EXPECT_NE(program.data, data);
    EXPECT_EQ(std::memcmp(program.data, data, sizeof data), 0);
}
