/*
 * Checks how a finished image is handed to filters and receivers by calling DealCapturedResult
 * directly, with no capture loop. The fixture collects two barcodes for one image in the result
 * manager, and Deliver lends the engine a graph that names the output kinds. Recording filters and
 * receivers write to one shared Calls log, from which the tests read the order of the calls, the
 * identity of the results and their error codes.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/QVL_ProductModuleManager.h"
#include "engine/QVLReader.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/ResultImpBase.h"
#include "ostrune/TargetROIDefEvent.h"
#include "results/QVLCapturedResultManager.h"
#include "testsupport/TaskFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using namespace veltrosan::basic_structures;

// Runs during static initialisation, ahead of the tests. The text line module is chosen only if
// the barcode choice succeeded; SetUp fails each test if either did not.
const bool kModulesChosen = [] {
    QVL_ProductModuleManager& modules = QVL_ProductModuleManager::m_Instance;
    return modules.GetBarcodeLoader().SetSearchedModuleName("KitTestRouterBarcode") &&
           modules.GetTextLineLoader().SetSearchedModuleName("KitTestRouterTextLine");
}();

// A template that outputs the given kinds and has no definitions.
class KindsGraph : public VTDependencyGraph {
public:
    explicit KindsGraph(std::set<CapturedResultItemType> kinds) : m_kinds(std::move(kinds)) {}
    VTTargetROIDef* GetTargetROIDefNode(const std::string&) override { return nullptr; }
    bool LoadSourceImageToQueue(VTImageData*, VTRef<VTTaskOutput>&, int) override { return false; }
    std::vector<VTTargetROIDef*>& GetOutputDefNodes() override { return m_outputs; }
    std::set<CapturedResultItemType>& GetOutputResultTypes() override { return m_kinds; }
    void SetOutputResultTypes() override {}

private:
    std::set<CapturedResultItemType> m_kinds;
    std::vector<VTTargetROIDef*> m_outputs;
};

// Everything handed over, as "<who> <what>" with the product result's
// address for the per-kind results.
struct Calls {
    std::vector<std::string> log;
    std::vector<const void*> barcodeResults;
    std::vector<int> barcodeResultCodes;
};

// Shared by Filter and Receiver, so calls from both land in one sequence. The pointer is kept only
// to compare identities, while the error code is read during the call, when the result is certain
// to exist.
void Barcodes(Calls& calls, const std::string& who, kjq::CDecodedBarcodesResult* result)
{
    calls.log.push_back(who + " barcodes");
    calls.barcodeResults.push_back(result);
    // A cast through void* adjusts no address, so this relies on the ResultImpBase part lying at
    // the very address of the product result.
    calls.barcodeResultCodes.push_back(static_cast<ResultImpBase*>(static_cast<void*>(result))->GetErrorCode());
}

class Filter : public CCapturedResultFilter {
public:
    Filter(Calls& calls, std::string name, unsigned int kinds) : m_calls(calls), m_name(std::move(name))
    {
        // The mask sits in the base class and tells the engine which per-kind calls this filter
        // wants.
        m_filteredResultItemTypes = kinds;
    }
    void OnDecodedBarcodesReceived(kjq::CDecodedBarcodesResult* result) override { Barcodes(m_calls, m_name, result); }
    void OnRecognizedTextLinesReceived(lvz::CRecognizedTextLinesResult*) override
    {
        m_calls.log.push_back(m_name + " text lines");
    }

private:
    Calls& m_calls;
    std::string m_name;
};

// Logs the whole result as item count and error code, so "observing result 2 0" means two items
// and code 0. The per-kind calls go through Barcodes, as for a filter.
class Receiver : public CCapturedResultReceiver {
public:
    Receiver(Calls& calls, std::string name, unsigned int kinds) : m_calls(calls), m_name(std::move(name))
    {
        m_observedResultItemTypes = kinds;
    }
    void OnCapturedResultReceived(CCapturedResult* result) override
    {
        m_calls.log.push_back(m_name + " result " + std::to_string(result->GetItemsCount()) + " " +
                              std::to_string(result->GetErrorCode()));
    }
    void OnDecodedBarcodesReceived(kjq::CDecodedBarcodesResult* result) override { Barcodes(m_calls, m_name, result); }

private:
    Calls& m_calls;
    std::string m_name;
};

// One image with two barcodes collected, ready to be delivered.
class DeliveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kModulesChosen);
        m_image.output->AddTaskResult(VTRef<VTTaskOutputAtomResult>(new VTTaskOutputAtomResult(m_image.region)));
        // The image is announced before its barcodes, the order the engine also keeps:
        // LoadSourceImageFromISA reports an image before any of its results is handled.
        m_manager.HandleOriginalImageLoadEvent(m_image.output.get());
        VTRef<VTTaskOutput> found(new VTTaskOutput(m_image.region, m_image.region));
        for (int i = 0; i < 2; ++i) {
            VTRef<VTRegionObject> barcode(new VTRegionObject(m_image.source, ROET_DECODED_BARCODE));
            found->AddTaskResult(VTRef<VTTaskOutputAtomResult>(new VTTaskOutputAtomResult(barcode)));
        }
        // The event is built by hand and given straight to the manager, so it needs neither a
        // definition nor the loop's output queues. Both barcodes refer to the fixture's source
        // image, which ties them to the image delivered later.
        TargetROIDefEvent complete(TRDE_TASK_UNIT_OUTPUT_COMPLETE, nullptr, &found, nullptr);
        m_manager.HandleTaskUnitOutputCompeleteEvent(&complete);
        m_engine.SetCapturedResultManager(&m_manager);
        m_engine.SetResultFilters(&m_filters);
        m_engine.SetResultReceivers(&m_receivers);
    }
    void TearDown() override { m_engine.SetDependencyGraph(nullptr); }

    void Deliver(std::set<CapturedResultItemType> kinds)
    {
        VTRef<KindsGraph> graph(new KindsGraph(std::move(kinds)));
        m_engine.SetDependencyGraph(graph.get());
        m_engine.DealCapturedResult(m_image.source.get());
        // The engine keeps a bare pointer, also as the owner in its ticker, and the graph goes
        // with the local reference at the end of this method.
        m_engine.SetDependencyGraph(nullptr);
    }

    // Members are destroyed in reverse order, so the engine goes before the manager and registries
    // it points to. Keep it declared after them.
    routertest::SourceFixture m_image;
    QVLCapturedResultManager m_manager;
    ResultFilters m_filters;
    ResultReceivers m_receivers;
    QVLReader m_engine;
    Calls m_calls;
};

TEST_F(DeliveryTest, FiltersThenReceiversShareOneProductResultPerKind)
{
    // Asks for text lines too, which the template does not output; a "first text lines" entry in
    // the log would fail the test.
    Filter first(m_calls, "first", CRIT_DECODED_BARCODES | CRIT_RECOGNIZED_TEXT_LINES);
    Filter second(m_calls, "second", CRIT_DECODED_BARCODES);
    Receiver observing(m_calls, "observing", CRIT_DECODED_BARCODES);
    // With an empty mask it still gets the whole result, but no per-kind call.
    Receiver blind(m_calls, "blind", 0);
    m_filters.Add(&first);
    m_filters.Add(&second);
    m_receivers.Add(&observing);
    m_receivers.Add(&blind);
    Deliver({CRIT_DECODED_BARCODES});  // no text lines in this template

    // All filters come first, in the order they were added. Each receiver then gets the whole
    // result followed by its kinds, before the next receiver has its turn. The count 2 matches the
    // two barcodes from SetUp.
    const std::vector<std::string> expected = {"first barcodes", "second barcodes", "observing result 2 0",
                                               "observing barcodes", "blind result 2 0"};
    EXPECT_EQ(expected, m_calls.log);
    ASSERT_EQ(3u, m_calls.barcodeResults.size());
    // Without this check, three null pointers would pass the comparisons below.
    EXPECT_NE(nullptr, m_calls.barcodeResults[0]);
    EXPECT_EQ(m_calls.barcodeResults[0], m_calls.barcodeResults[1]);
    EXPECT_EQ(m_calls.barcodeResults[0], m_calls.barcodeResults[2]);
    // Delivered once: the image's entry is gone.
    EXPECT_FALSE(m_manager.GetCapturedResult(m_image.source->GetHashID()));
}

TEST_F(DeliveryTest, ATimedOutImageCarriesTheTimeoutOnEveryResult)
{
    Receiver observing(m_calls, "observing", CRIT_DECODED_BARCODES);
    m_receivers.Add(&observing);
    // The fixture's image allows 100 ticks.
    for (int tick = 0; tick <= m_image.source->GetTimeoutTicks(); ++tick)
        m_image.source->AddElapsedTick();
    // The loop counts from 0 up to and including the limit, so 100 allowed ticks get 101, which is
    // past the limit and not just at it.
    ASSERT_TRUE(m_image.source->IsTimeOut());
    Deliver({CRIT_DECODED_BARCODES});
    // The timeout changes the code but drops nothing: the two barcodes already collected are still
    // delivered.
    const std::vector<std::string> expected = {"observing result 2 " + std::to_string(EC_TIMEOUT),
                                               "observing barcodes"};
    EXPECT_EQ(expected, m_calls.log);
    // One entry, as only one receiver observes barcodes; the per-kind result carries the same code
    // as the whole result.
    EXPECT_EQ((std::vector<int>{EC_TIMEOUT}), m_calls.barcodeResultCodes);
}

}  // namespace
