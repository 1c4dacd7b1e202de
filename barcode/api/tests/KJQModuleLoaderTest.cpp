/*
 * Checks a loader that binds a table of function pointers and opens extension libraries by name.
 * One group races and repeats Init, a second calls the table's wrappers first unbound and then
 * bound, and a third asks for extension libraries and inspects the module cache through a small
 * subclass. Init has to run before a wrapper can reach a decoder, while the extension tests work
 * on loaders that were never initialised. Tests that need a known starting state build their own
 * loader, because the shared instance keeps its bindings for the whole process.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "api/KJQModuleLoader.h"
#include "api/KJQ_CodeArea.h"
#include "api/LocalizationModeStruct.h"
#include "falvex/VTMatrix.h"
#include "oned/DeblurResultUnit.h"
#include "testsupport/ModuleGrids.h"
#include "testsupport/ShellTools.h"
#include "twod/aztec/AztecSamplerResult.h"
#include "twod/common/DecoderResult.h"
#include "twod/common/Result.h"
#include "twod/pdf417/DetectionResult.h"
#include "twod/pdf417/PDF417DecodeInfo.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace veltrosan::kjq::entry;

// Both directories come from the build as macros. The extension tests expect libraries in the
// first to be found, and use the second for a library that must be reachable through the dynamic
// linker's search path alone.
const std::string kLibraryDir = KIT_TEST_LIBRARY_DIR;
const std::string kSearchOnlyDir = KIT_TEST_BARCODE_SEARCH_ONLY_DIR;

// A table of its own, unbound until Init, with its module cache in view.
class TestLoader : public KJQModuleLoader {
public:
    bool IsCached(const std::string& name) const { return m_loadedModules.count(name) != 0; }
    // Null means either that the name is missing or that it is stored with a null handle; IsCached
    // tells the two apart. Using find rather than operator[] keeps a lookup from adding an entry
    // and upsetting CacheSize.
    void* CachedHandle(const std::string& name) const
    {
        auto found = m_loadedModules.find(name);
        return found == m_loadedModules.end() ? nullptr : found->second;
    }
    std::size_t CacheSize() const { return m_loadedModules.size(); }
};

// A byte comparison is exact here because the struct holds nothing but pointers and so has no
// padding; the static_assert on its size further down depends on the same layout. A member of
// another kind could bring in padding bytes that differ between equal tables.
bool SameEntries(const KJQModuleEntries& a, const KJQModuleEntries& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// EXPECT rather than ASSERT lets one run report all the missing bindings together. Binding
// tryDecodeCodewordsBeforeDeblurInstance makes this check fail, so its expectation has to change
// along with the loader.
void ExpectOnlyDecoderEntriesBound(const KJQModuleEntries& e)
{
    EXPECT_NE(e.MaxiCodeDecode, nullptr);
    EXPECT_NE(e.AztecDecode, nullptr);
    EXPECT_NE(e.MicroQRDecode, nullptr);
    EXPECT_NE(e.MicroPdf417Decode, nullptr);
    EXPECT_NE(e.GenMicroPDF417BitMatrixByCodewords, nullptr);
    EXPECT_NE(e.MicroQRSampling, nullptr);
    EXPECT_NE(e.InitAztecSample, nullptr);
    EXPECT_NE(e.AztecSupplementLocationInfo, nullptr);
    EXPECT_NE(e.AztecSupplementLocationInfoEx, nullptr);
    EXPECT_NE(e.AztecSampling, nullptr);
    EXPECT_NE(e.GetAztecSampleData, nullptr);
    EXPECT_NE(e.InitMxSample, nullptr);
    EXPECT_NE(e.MaxiCodeSampling, nullptr);
    EXPECT_NE(e.standardlizedImageByLines, nullptr);
    EXPECT_NE(e.standardlizedImageByArea, nullptr);
    EXPECT_NE(e.GetMaxicodeAreasByConnectBlock, nullptr);
    EXPECT_NE(e.GetDataBarAreasByConnectBlock, nullptr);
    EXPECT_NE(e.InitDeblurInstance, nullptr);
    EXPECT_NE(e.SetDeblurParameters, nullptr);
    EXPECT_NE(e.Deblur1DInstance, nullptr);
    EXPECT_NE(e.SetRestrictedArea, nullptr);
    EXPECT_NE(e.GetOneDRestrictedArea, nullptr);
    EXPECT_NE(e.GetOneDDecodeDirectlyStartAndEndPts, nullptr);
    EXPECT_NE(e.GetDMBoundarySearchDirections, nullptr);
    EXPECT_NE(e.GetInitCodeAreaByCodeCharacter, nullptr);
    EXPECT_NE(e.RotatedInitialization, nullptr);
    EXPECT_NE(e.CalcScanRowCodeCharacter, nullptr);
    // Entries of stages still to come stay empty.
    EXPECT_EQ(e.tryDecodeCodewordsBeforeDeblurInstance, nullptr);
}

template <typename Call>
std::vector<KJQModuleEntries> OnEightThreadsAtOnce(Call call)
{
    // The slots are allocated before a thread starts and the vector is never resized, so each
    // thread can write to its own element without a lock.
    constexpr int kThreads = 8;
    std::vector<KJQModuleEntries> seen(kThreads);
    // Start barrier, counted up by the threads themselves. Without it the first thread could
    // finish its call before the last one is even created, and the race under test would hardly
    // ever happen.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ready.fetch_add(1);
            // Spinning instead of sleeping releases the threads as close together as possible: the
            // first seven loop here until the eighth has raised the count to 8.
            while (ready.load() < kThreads) {
            }
            seen[static_cast<std::size_t>(i)] = call();
        });
    // The threads hold references to ready, seen and call, so they must end before this function
    // returns. Joining also makes their writes to seen visible to the caller.
    for (auto& t : threads)
        t.join();
    return seen;
}

TEST(KJQModuleLoaderInit, EightThreadsAtOnceAllReturnWithTheSameBoundEntries)
{
    // A new loader guarantees that the eight calls compete for a first Init. The shared instance
    // may already have been bound by another test in the same process.
    TestLoader fresh;
    std::vector<KJQModuleEntries> seen = OnEightThreadsAtOnce([&] {
        // Each thread copies the table straight after its own Init returns. A thread that was let
        // through while another was still binding would therefore record null entries and fail the
        // checks below.
        fresh.Init();
        return fresh.Entries();
    });
    for (const KJQModuleEntries& entries : seen) {
        ExpectOnlyDecoderEntriesBound(entries);
        EXPECT_TRUE(SameEntries(entries, seen[0]));
    }

    // The library's own table binds the same functions.
    std::vector<KJQModuleEntries> shared = OnEightThreadsAtOnce([] {
        // This holds whether or not the shared table was bound earlier, so the test doesn't depend
        // on the order in which tests run.
        KJQModuleLoader::m_Instance.Init();
        return KJQModuleLoader::m_Instance.Entries();
    });
    // Comparing with seen[0] from the other loader shows that the bound addresses don't vary from
    // one loader object to the next.
    for (const KJQModuleEntries& entries : shared)
        EXPECT_TRUE(SameEntries(entries, seen[0]));
}

TEST(KJQModuleLoaderInit, ASecondInitTakesNoLockAndChangesNothing)
{
    TestLoader loader;
    loader.Init();
    // Held by value, so the final comparison is against the state before the second Init and not
    // against the live table.
    const KJQModuleEntries before = loader.Entries();
    loader.lock();  // a second Init that waited for the lock would never return
    // The second Init needs a thread of its own, since this one holds the lock and must stay free
    // to time the call.
    auto second = std::async(std::launch::async, [&] { loader.Init(); });
    // Ten seconds is an upper limit for a slow machine, not an expected duration; a call that
    // takes no lock ends the wait at once.
    const bool returned = second.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Unlocking comes before the last wait on purpose. Had Init blocked, this releases it, so the
    // test reports a failure through returned instead of hanging in wait or in the future's
    // destructor.
    loader.unlock();
    second.wait();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(SameEntries(before, loader.Entries()));
}

// Every wrapper of an unbound table answers its empty value and leaves its
// output arguments as the caller set them.
TEST(KJQModuleLoaderWrappers, UnboundTableAnswersTheEmptyValues)
{
    // Init is deliberately not called, so each wrapper below meets a null entry.
    TestLoader table;
    // The reference count starts at 1, held by this variable. Wrappers that return nothing and
    // have no output to inspect are judged by that count staying at 1.
    ObjectRef object(new VTObjectBase());
    ZoneList zones;
    ZoneUnitList units;
    IntRuns runs;
    PointPairs pairs;
    // One element each, so that clearing the list and appending to it both show up as a size other
    // than 1.
    std::vector<int> rows{7};
    std::vector<int> decodeRows{8};
    std::vector<ObjectRef> objects;
    std::vector<DetectionResultRef> detections;
    std::vector<VT_LineSegmentEnhanced> lines;
    MatrixRef rowImage(new VTMatrix(8, 40, CV_8UC1, 255, true));
    std::vector<DeblurResultUnit> deblurUnits;
    std::vector<DeblurResultCandidateUnit> deblurCandidates;
    zxing::pdf417::CodewordList codewords;
    std::vector<std::pair<int, int>> indicatorPairs;
    ResultPoints points;
    DetectionResultRef detection;
    DecodeInfoRef decodeInfo;
    AztecResultRef aztec(new zxing::aztec::AztecSamplerResult(BitMatrixRef(), true, 1, 1));
    BitMatrixRef bits = symboltools::toBitMatrix(symboltools::Grid(21, std::vector<bool>(21, true)));
    // Output arguments start at values a wrapper would hardly write by itself, so resetting them
    // to zero is noticed. 1.5 and 2.5 are exact in binary, which makes the == comparisons below
    // reliable.
    int count = 5;
    double angle = 1.5;
    bool compact = true;
    int a = 1, b = 2, c = 3, d = 4;
    float moduleSize = 2.5f;
    int confidence = 9;

    // The wrapper name is there for the failure message. The function makes the call and reports
    // whether both the answer and the outputs are as expected.
    struct Case {
        const char* wrapper;
        std::function<bool()> answersEmpty;
    };
    // The cases share the variables above by reference and run in order, so an output spoilt by
    // one case can also fail later ones; look at the first failure first. The empty answer is -1
    // for the scan row, MaxiCode sampling and 1D deblur calls, and 0 for the RAP start value.
    // KJQ_DeblurMircoP417 differs in its outputs: its decoded flag goes in true and must come back
    // false.
    const Case cases[] = {
        {"KJQ_GetDataBarAreasByConnectBlock", [&] { table.KJQ_GetDataBarAreasByConnectBlock(zones, nullptr); return zones.empty(); }},
        {"KJQ_GetMaxicodeAreasByConnectBlock", [&] { table.KJQ_GetMaxicodeAreasByConnectBlock(zones, nullptr, units); return zones.empty() && units.empty(); }},
        {"KJQ_StatisticMarkArea", [&] { table.KJQ_StatisticMarkArea(nullptr, nullptr, zones, 3, nullptr); return zones.empty(); }},
        {"KJQ_SetRestrictedArea", [&] { table.KJQ_SetRestrictedArea(object, runs); return object->GetReferenceCount() == 1; }},
        {"KJQ_GetOneDRestrictedArea", [&] { return table.KJQ_GetOneDRestrictedArea(object) == nullptr; }},
        {"KJQ_RotatedInitialization", [&] { table.KJQ_RotatedInitialization(object); return object->GetReferenceCount() == 1; }},
        {"KJQ_CalcScanRowCodeCharacter", [&] { return table.KJQ_CalcScanRowCodeCharacter(object, 0, 0, 10, 0) == -1; }},
        {"KJQ_GetInitCodeAreaByCodeCharacter", [&] { return !table.KJQ_GetInitCodeAreaByCodeCharacter(object, 1); }},
        {"KJQ_GetOneDDecodeDirectlyStartAndEndPts", [&] { return table.KJQ_GetOneDDecodeDirectlyStartAndEndPts(object) == nullptr; }},
        {"KJQ_GetDMBoundarySearchDirections", [&] { return table.KJQ_GetDMBoundarySearchDirections(object) == nullptr; }},
        {"KJQ_AssembleLinesToCodeArea", [&] { table.KJQ_AssembleLinesToCodeArea(nullptr, zones, 1, false); return zones.empty(); }},
        {"KJQ_GetOneDAllDecodeRowInfo", [&] { table.KJQ_GetOneDAllDecodeRowInfo(rows, decodeRows, count, nullptr, nullptr, nullptr); return rows.size() == 1 && decodeRows.size() == 1 && count == 5; }},
        {"KJQ_DecodeOneDForFastLocation", [&] { return !table.KJQ_DecodeOneDForFastLocation(nullptr, nullptr, nullptr, nullptr, pairs); }},
        {"KJQ_DecodeDatabarDeblurResult", [&] { return !table.KJQ_DecodeDatabarDeblurResult(0, 0, nullptr, nullptr, objects, objects, 0); }},
        {"KJQ_DecodePostBarcode", [&] { return !table.KJQ_DecodePostBarcode(nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"KJQ_GetDecodeRowsInfo", [&] { table.KJQ_GetDecodeRowsInfo(rows, 3, nullptr, nullptr, nullptr, nullptr, nullptr); return rows.size() == 1; }},
        {"KJQ_DecodeDPM", [&] { return !table.KJQ_DecodeDPM(object); }},
        {"KJQ_InitCylinderDeformationParser", [&] { return !table.KJQ_InitCylinderDeformationParser(nullptr, nullptr, nullptr, {1, 1}, 0, 0); }},
        {"KJQ_CylinderStraighten", [&] { return !table.KJQ_CylinderStraighten(object); }},
        {"KJQ_CylinderGetResultImg", [&] { return !table.KJQ_CylinderGetResultImg(object); }},
        {"KJQ_MaxiCodeDecode", [&] { return !table.KJQ_MaxiCodeDecode(bits); }},
        {"KJQ_AztecDecode", [&] { return !table.KJQ_AztecDecode(aztec, &confidence) && confidence == 9; }},
        {"KJQ_MicroQRDecode", [&] { return !table.KJQ_MicroQRDecode(zxing::MM_BOTH, false, bits); }},
        {"KJQ_MicroPdf417Decode", [&] { return !table.KJQ_MicroPdf417Decode(points, detection, decodeInfo, nullptr, nullptr, nullptr); }},
        {"KJQ_GenMicroPDF417BitMatrixByCodewords", [&] { return !table.KJQ_GenMicroPDF417BitMatrixByCodewords(nullptr, nullptr, &codewords, 1, 11, 0, 1); }},
        {"KJQ_InitMxSample", [&] { return !table.KJQ_InitMxSample(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"KJQ_MaxiCodeSampling", [&] { ObjectRef result; MatrixRef image; return table.KJQ_MaxiCodeSampling(object, result, image, nullptr, nullptr, false, false) == -1 && !result && !image; }},
        {"KJQ_InitAztecSample", [&] { return !table.KJQ_InitAztecSample(nullptr, nullptr, nullptr); }},
        {"KJQ_AztecSupplementLocationInfo", [&] { return !table.KJQ_AztecSupplementLocationInfo(object, nullptr, nullptr); }},
        {"KJQ_AztecSupplementLocationInfoEx", [&] { return !table.KJQ_AztecSupplementLocationInfoEx(object, aztec, nullptr); }},
        {"KJQ_AztecSampling", [&] { MatrixRef image; return !table.KJQ_AztecSampling(object, aztec, image) && !image; }},
        {"KJQ_GetAztecSampleData", [&] { table.KJQ_GetAztecSampleData(aztec, compact, a, b, moduleSize); return compact && a == 1 && b == 2 && moduleSize == 2.5f; }},
        {"KJQ_MicroQRSampling", [&] { table.KJQ_MicroQRSampling(objects, nullptr, nullptr, nullptr, nullptr, nullptr); return objects.empty(); }},
        {"KJQ_MicroPdf417Sampling", [&] { ObjectRef detector; table.KJQ_MicroPdf417Sampling(detections, detector, nullptr, nullptr, nullptr, nullptr, nullptr, false, decodeInfo, false); return detections.empty() && !detector && !decodeInfo; }},
        {"KJQ_MicroPdf417getRAPStartValue", [&] { return table.KJQ_MicroPdf417getRAPStartValue(1, 2, true) == 0; }},
        {"KJQ_standardlizedImage (lines)", [&] { return !table.KJQ_standardlizedImage(nullptr, lines, nullptr, 0, angle) && angle == 1.5; }},
        {"KJQ_standardlizedImage (area)", [&] { return !table.KJQ_standardlizedImage(nullptr, nullptr, 0, angle) && angle == 1.5; }},
        {"KJQ_InitDeblurInstance", [&] { return !table.KJQ_InitDeblurInstance(rowImage); }},
        {"KJQ_SetDeblurParameters", [&] { table.KJQ_SetDeblurParameters(object, 1, 2, 3, 4); return object->GetReferenceCount() == 1; }},
        {"KJQ_Deblur1DInstance", [&] { int size = 7; return table.KJQ_Deblur1DInstance(object, nullptr, 0, deblurUnits, deblurCandidates, size) == -1 && deblurUnits.empty() && size == 7; }},
        {"KJQ_DeblurQRCode", [&] { return !table.KJQ_DeblurQRCode(nullptr, &confidence, 2.0f, 0, nullptr, nullptr, nullptr) && confidence == 9; }},
        {"KJQ_DeblurMicroQRCode", [&] { return !table.KJQ_DeblurMicroQRCode(nullptr, &confidence, 2.0f, 0, nullptr, nullptr, nullptr); }},
        {"KJQ_DeblurDataMatrix", [&] { return !table.KJQ_DeblurDataMatrix(nullptr, &confidence, 2.0f, 0, nullptr, nullptr, nullptr, {10, 10}); }},
        {"KJQ_DeblurAztecCode", [&] { return !table.KJQ_DeblurAztecCode(nullptr, &confidence, 2.0f, 0, nullptr, nullptr, nullptr, {5, 5}); }},
        {"KJQ_DeblurMircoP417", [&] { bool decoded = true; auto r = table.KJQ_DeblurMircoP417(nullptr, nullptr, nullptr, decodeInfo, nullptr, nullptr, 0, false, codewords, indicatorPairs, decoded); return !r && !decoded; }},
        {"KJQ_InitPdf417Deblur", [&] { return !table.KJQ_InitPdf417Deblur(nullptr, nullptr, nullptr); }},
        {"KJQ_PDF417DeblurDecode", [&] { return !table.KJQ_PDF417DeblurDecode(object, nullptr, nullptr); }},
        {"KJQ_SetFinalCodeWordMatUsedToDeblur", [&] { table.KJQ_SetFinalCodeWordMatUsedToDeblur(object, runs); return object->GetReferenceCount() == 1; }},
        {"KJQ_CalcDecodeInfo", [&] { table.KJQ_CalcDecodeInfo(object, 50); return object->GetReferenceCount() == 1; }},
        {"KJQ_GetDeccodeInfo", [&] { table.KJQ_GetDeccodeInfo(object, a, b, c, d); return a == 1 && b == 2 && c == 3 && d == 4; }},
        {"KJQ_SetPDF417DecodeInfo", [&] { table.KJQ_SetPDF417DecodeInfo(object, decodeInfo); return object->GetReferenceCount() == 1; }},
        {"TryDecodeCodewordsBeforeDeblur", [&] { return !table.TryDecodeCodewordsBeforeDeblur(object); }},
    };
    // Dividing the struct size by the pointer size gives the number of entries. Adding an entry
    // stops the build here, a reminder to write its case and to raise both this number and the one
    // below.
    static_assert(sizeof(KJQModuleEntries) == 52 * sizeof(void*), "one case per entry");
    EXPECT_EQ(std::size(cases), 52u);
    for (const Case& item : cases)
        EXPECT_TRUE(item.answersEmpty()) << item.wrapper;
    // Nothing above kept a reference to the caller's object.
    EXPECT_EQ(object->GetReferenceCount(), 1);
}

// The bound decoder entries decode symbols made by the Debian generators.
TEST(KJQModuleLoaderWrappers, BoundDecodersReadRealSymbols)
{
    // Init can be repeated, so this test works both alone and after others that bound the same
    // table.
    KJQModuleLoader& table = KJQModuleLoader::m_Instance;
    table.Init();

    for (const std::string text : {"MAXICODE ENTRY 0123456789", "Table entry, mode 4"}) {
        // The symbol comes from an independent encoder, so an error shared by an encoder and
        // decoder of the same library couldn't hide. The 30 is the width in modules of a MaxiCode
        // symbol, which has 33 rows.
        const symboltools::Grid grid = symboltools::parseZintDump(
            symboltools::runChecked("zint -b 57 --dump -d " + symboltools::shellQuote(text)), 30);
        // Stops here if the generator's output didn't parse into a full symbol, so that a tool
        // problem isn't mistaken for a decoder failure.
        ASSERT_EQ(grid.size(), 33u) << text;
        DecoderResultRef result = table.KJQ_MaxiCodeDecode(symboltools::toBitMatrix(grid));
        ASSERT_TRUE(result) << text;
        EXPECT_EQ(result->getText(), text);
    }

    struct MicroCase {
        int version;
        const char* text;
    };
    // Each text fits what its version can encode: M1 takes digits only, M2 adds capital letters,
    // and M3 and M4 also take bytes, which the lower-case letters need.
    const MicroCase micro[] = {{1, "12345"}, {2, "MICRO"}, {3, "Entry 3"}, {4, "Entry table M4"}};
    for (const MicroCase& m : micro) {
        // A margin of 0 removes the quiet zone, so the parsed grid is exactly the symbol and its
        // size can be checked against the version.
        const symboltools::Grid grid = symboltools::parseQrencodeAscii(symboltools::runChecked(
            "qrencode -M -v " + std::to_string(m.version) + " -m 0 -t ASCII -o - " + symboltools::shellQuote(m.text)));
        // Micro QR grows by two modules per version: version 1 gives 9 + 2 = 11 and version 4
        // gives 9 + 8 = 17.
        ASSERT_EQ(grid.size(), static_cast<std::size_t>(9 + 2 * m.version)) << m.text;
        DecoderResultRef result = table.KJQ_MicroQRDecode(zxing::MM_BOTH, false, symboltools::toBitMatrix(grid));
        ASSERT_TRUE(result) << m.text;
        EXPECT_EQ(result->getText(), m.text);
    }

    // A grid of nothing decodes to nothing through the same wrappers.
    const BitMatrixRef blank(new zxing::BitMatrix(30, 33));
    EXPECT_FALSE(table.KJQ_MaxiCodeDecode(blank));
    const BitMatrixRef blankMicro(new zxing::BitMatrix(13, 13));
    EXPECT_FALSE(table.KJQ_MicroQRDecode(zxing::MM_BOTH, false, blankMicro));
}

// The name is given bare: "KitTestBarcodeLocator" stands for the file libKitTestBarcodeLocator.so.
// It is set by assigning through the reference that GetLibFileName returns.
LocalizationModeStruct ExtensionMode(const std::string& library)
{
    LocalizationModeStruct mode(LM_CONNECTED_BLOCKS);
    mode.GetLibFileName() = library;
    return mode;
}

// Two modes naming one library, one after the other; the handle both calls
// found cached, null when there was none or it changed.
void* LocateWithTwoModes(TestLoader& loader, ZoneList& zones, const std::string& library)
{
    // Two separate mode objects make sure that any reuse comes from the loader's cache, keyed by
    // name, and not from something remembered in a mode.
    const LocalizationModeStruct first = ExtensionMode(library);
    const LocalizationModeStruct second = ExtensionMode(library);
    loader.KJQ_LocatedCodeAreaByExtendModule(nullptr, zones, first);
    void* handle = loader.CachedHandle(library);
    loader.KJQ_LocatedCodeAreaByExtendModule(nullptr, zones, second);
    // Zones from both calls pile up in the caller's list, so its size tells how many calls added
    // something.
    return loader.CachedHandle(library) == handle ? handle : nullptr;
}

TEST(KJQModuleLoaderExtension, TwoModesNamingOneLibraryLoadItOnce)
{
    // Declared outside the inner block so that the value can still be compared after the loader
    // has been destroyed.
    void* handle = nullptr;
    {
        TestLoader loader;
        ZoneList zones;
        handle = LocateWithTwoModes(loader, zones, "KitTestBarcodeLocator");
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(loader.CacheSize(), 1u);
        // The fixture's locator adds one zone per call, so two zones show that the second call ran
        // the locator again from the cached library. The vertex checked next belongs to that
        // second zone.
        ASSERT_EQ(zones.size(), 2u);
        EXPECT_EQ(zones[1]->GetVertices()[2], VTPoint_<int>(40, 30));
    }

    // The library came from beside the kit and stays loaded after the
    // loader is gone.
    void* resident = dlopen((kLibraryDir + "/libKitTestBarcodeLocator.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only for a library already in the process, so null would mean it
    // had been unloaded with the loader. An equal handle also ties the loader's copy to this exact
    // path.
    EXPECT_EQ(resident, handle);
    if (resident)
        dlclose(resident);  // only the reference this check took
}

TEST(KJQModuleLoaderExtension, ALibraryWithoutTheLocatorLoadsOnceAndAddsNothing)
{
    TestLoader loader;
    ZoneList zones;
    // A library that opens but lacks the locator is still cached, which spares the second call
    // another load; only the zone list stays empty.
    EXPECT_NE(LocateWithTwoModes(loader, zones, "KitTestBarcodeNoLocator"), nullptr);
    EXPECT_EQ(loader.CacheSize(), 1u);
    EXPECT_TRUE(zones.empty());
}

TEST(KJQModuleLoaderExtension, AnAbsentLibraryIsTriedAgainOnTheNextCall)
{
    TestLoader loader;
    ZoneList zones;
    // The process id keeps test programs running side by side from copying to, or deleting, each
    // other's file.
    const std::string name = "KitTestBarcodeLate" + std::to_string(getpid());
    const std::string path = kLibraryDir + "/lib" + name + ".so";
    const LocalizationModeStruct mode = ExtensionMode(name);
    loader.KJQ_LocatedCodeAreaByExtendModule(nullptr, zones, mode);
    // IsCached is used because a null from CachedHandle would not reveal a miss that had been
    // stored. A stored miss would keep the second call from looking on disk again.
    EXPECT_FALSE(loader.IsCached(name));
    EXPECT_TRUE(zones.empty());

    // Installed beside the kit after the first miss: the next call finds it.
    std::filesystem::copy_file(kLibraryDir + "/libKitTestBarcodeLocator.so", path,
                               std::filesystem::copy_options::overwrite_existing);
    loader.KJQ_LocatedCodeAreaByExtendModule(nullptr, zones, mode);
    // Removing the file while the library is loaded is fine on Linux, where the mapping keeps the
    // contents alive. Doing it before the checks leaves no copy behind if they fail.
    std::filesystem::remove(path);
    EXPECT_TRUE(loader.IsCached(name));
    EXPECT_EQ(zones.size(), 1u);
}

TEST(KJQModuleLoaderExtension, NamesThatAreNotBareModuleNamesLoadNothing)
{
    TestLoader loader;
    ZoneList zones;
    // Covers the empty name, parent steps, both kinds of slash and an absolute path. The backslash
    // is listed although Linux treats it as an ordinary character in file names.
    for (const char* name : {"", "../x", "a/b", "a\\b", "..", "/tmp/libKitTestBarcodeLocator.so",
                             "../lib/KitTestBarcodeLocator"}) {
        loader.KJQ_LocatedCodeAreaByExtendModule(nullptr, zones, ExtensionMode(name));
        EXPECT_FALSE(loader.IsCached(name)) << name;
    }
    EXPECT_TRUE(zones.empty());
    // The per-name checks would miss an entry stored under a shortened or rewritten name; the
    // total count catches that.
    EXPECT_EQ(loader.CacheSize(), 0u);
}

// LD_LIBRARY_PATH is read when a program starts, so the check runs in a fresh
// copy of this program started with it set.
TEST(KJQModuleLoaderExtensionDeathTest, ALibraryOnlyOnTheSearchPathIsNotLoaded)
{
    // The "threadsafe" style starts the program again for the child, which is what makes the
    // dynamic linker read the new variable. The "fast" style merely forks and would keep the
    // search path this process started with.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* old = std::getenv("LD_LIBRARY_PATH");
    // Copied because the setenv call below may invalidate the text that getenv points to. From
    // then on old serves just as a flag for whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("LD_LIBRARY_PATH", kSearchOnlyDir.c_str(), 1);
    // The block runs in the child and answers by exit code: 0 when the loader refused the library,
    // 1 when it loaded it, 2 when the search path didn't work at all. The plain dlopen comes first
    // to prove that the library can be found that way; without it, a broken fixture would look
    // like a pass. _Exit ends the child without running static destructors.
    EXPECT_EXIT(
        {
            if (!dlopen("libKitTestBarcodeSearchOnly.so", RTLD_NOW | RTLD_NOLOAD) &&
                !dlopen("libKitTestBarcodeSearchOnly.so", RTLD_NOW))
                std::_Exit(2);  // the fixture itself is wrong
            TestLoader loader;
            ZoneList zones;
            loader.KJQ_LocatedCodeAreaByExtendModule(nullptr, zones, ExtensionMode("KitTestBarcodeSearchOnly"));
            std::_Exit(zones.empty() && !loader.IsCached("KitTestBarcodeSearchOnly") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // An unset variable and an empty one are different states, so each is restored in its own way
    // for the tests that follow.
    if (old)
        setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
}

}  // namespace
