#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "SectionTestCapture.h"
#include "ostrune/VTLog.h"
#include "testsupport/TempDir.h"

namespace veltrosan {
namespace {

using sectiontest::Capture;
using sectiontest::FixedNode;

const SectionType kLoc = ST_BARCODE_LOCALIZATION;
const SectionType kDec = ST_BARCODE_DECODING;

class SectionThreads : public testing::Test {
protected:
    void SetUp() override
    {
        capture.Build({{"a", {}, {{kLoc, {"shared", "a-only", "child<shared"}}, {kDec, {"shared"}}}},
                       {"b", {"a"}, {{kLoc, {"shared"}}, {kDec, {}}}}});
    }
    Capture capture;
};

TEST_F(SectionThreads, TwoSectionsAskingForOneDatumCreateItOnce)
{
    FixedNode* first = capture.Node("a", kLoc, "shared");
    FixedNode* second = capture.Node("a", kDec, "shared");
    first->delayMs = second->delayMs = 20;
    for (int round = 0; round < 8; ++round) {
        VTRef<VTRegionObject> region = capture.Region(round);
        const int before = first->created + second->created;
        VTRef<DW_Base> seen[2];
        DataUnitSourceType sources[2] = {DUST_NOT_FOUND, DUST_NOT_FOUND};
        std::thread a([&] { seen[0] = first->GetDataBase(sources[0], region.get(), nullptr, true); });
        std::thread b([&] { seen[1] = second->GetDataBase(sources[1], region.get(), nullptr, true); });
        a.join();
        b.join();
        ASSERT_TRUE(seen[0]);
        EXPECT_EQ(seen[0].get(), seen[1].get()) << round;
        EXPECT_EQ(first->created + second->created, before + 1) << round;
        // One of them made it, the other took it from the section cache.
        EXPECT_EQ(std::set<int>({sources[0], sources[1]}), std::set<int>({DUST_CREATED, DUST_SECTION_CACHE}));
    }
}

TEST_F(SectionThreads, NestedCreationWhileAnotherThreadCreatesTheParentDatum)
{
    // One thread creates the child's unit, which asks the localisation
    // section's parent node; the other asks the decoding section's node of
    // the same datum. Whoever creates it, the other waits without a lock
    // the creator needs.
    sectiontest::ChildNode* child = capture.Child("a", kLoc, "child");
    FixedNode* parentHere = capture.Node("a", kLoc, "shared");
    FixedNode* parentThere = capture.Node("a", kDec, "shared");
    ASSERT_TRUE(child && parentHere && parentThere);
    parentHere->delayMs = parentThere->delayMs = 10;
    for (int round = 0; round < 8; ++round) {
        VTRef<VTRegionObject> region = capture.Region(round);
        const int before = parentHere->created + parentThere->created;
        VTRef<DW_Base> viaChild;
        VTRef<DW_Base> direct;
        DataUnitSourceType s1 = DUST_NOT_FOUND;
        DataUnitSourceType s2 = DUST_NOT_FOUND;
        std::thread a([&] { viaChild = child->GetDataBase(s1, region.get(), nullptr, true); });
        std::thread b([&] { direct = parentThere->GetDataBase(s2, region.get(), nullptr, true); });
        a.join();
        b.join();
        ASSERT_TRUE(viaChild);
        ASSERT_TRUE(direct);
        EXPECT_EQ(viaChild->GetParentData(), direct.get()) << round;
        EXPECT_EQ(parentHere->created + parentThere->created, before + 1) << round;
    }
}

TEST_F(SectionThreads, ConcurrentPublicationsWriteWholeLogRecords)
{
    // The process log is configured once; later runs (--gtest_repeat) reuse it.
    static const testsupport::TempDir logDir("sectionlog");
    static const std::string dir = logDir.path() + "/";
    ASSERT_NE("/", dir);
    mkdir(dir.c_str(), 0700);
    const std::string ini = dir + "log.ini";
    std::ofstream(ini) << "[BARCODECONFIG]\nPath=" << dir << "\nLevel=9\nMode=2\nOutputMode=0\n";
    VTLog::m_instance.InitLog(ini.c_str());
    ASSERT_EQ(dir, VTLog::m_instance.GetSavePath()) << "the process log was configured elsewhere";
    VTLog::m_instance.SetLevel(9);
    VTLog::m_instance.SetMode(kLogModeText);

    IntermediateResultReceiverVector receivers;
    std::vector<FixedNode*> nodes{capture.Node("a", kLoc, "shared"), capture.Node("a", kLoc, "a-only"),
                                  capture.Node("a", kDec, "shared"), capture.Node("b", kLoc, "shared")};
    for (FixedNode* node : nodes)
        node->GetTree()->SetIntermediateResultReceivers(&receivers);

    const int perThread = 30;
    std::vector<std::vector<std::string>> ids(2 * nodes.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < ids.size(); ++t) {
        threads.emplace_back([&, t] {
            FixedNode* node = nodes[t % nodes.size()];
            for (int i = 0; i < perThread; ++i) {
                VTRef<VTRegionObject> region = capture.Region(static_cast<int>(t) * 1000 + i);
                DataUnitSourceType source = DUST_NOT_FOUND;
                VTRef<DW_Base> unit = node->GetDataBase(source, region.get(), nullptr, true);
                if (!unit)
                    continue;
                node->DealIntermediateReceivers(unit.get(), source);
                ids[t].push_back(unit->GetDataHashID());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    VTLog::m_instance.OutputJsonLog();
    VTLog::m_instance.SetLevel(0);
    VTLog::m_instance.SetMode(0);

    std::set<std::string> expected;
    for (const auto& list : ids)
        expected.insert(list.begin(), list.end());
    ASSERT_EQ(expected.size(), ids.size() * perThread);

    std::ifstream json(dir + "VeltrosanZKR.log");
    Json::Value records;
    Json::CharReaderBuilder reader;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(reader, json, &records, &errors)) << errors;
    ASSERT_TRUE(records.isArray());
    std::set<std::string> logged;
    for (const Json::Value& record : records) {
        EXPECT_EQ("IRUT_COLOUR_IMAGE", record["Stage"].asString());
        logged.insert(record["HashId"].asString());
    }
    EXPECT_EQ(records.size(), expected.size());
    EXPECT_EQ(logged, expected);

    // The text lines written meanwhile are whole too.
    std::ifstream text(dir + "Strigon.log");
    int lines = 0;
    for (std::string line; std::getline(text, line); ++lines)
        ASSERT_EQ(0u, line.rfind("[TID:", 0)) << line;
    EXPECT_GT(lines, 0);
    for (const char* name : {"log.ini", "VeltrosanZKR.log", "Strigon.log"})
        std::remove((dir + name).c_str());
    rmdir(dir.c_str());
}

}  // namespace
}  // namespace veltrosan
