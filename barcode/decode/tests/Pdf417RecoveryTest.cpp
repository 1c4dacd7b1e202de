// PDF417 recovery from information-only reads, the low error-correction
// re-run rule and the deep-analysis attempt's hand-over to the deblurring
// entries and to the DotCode deblurrer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "Pdf417GridDecoding.h"
#include "ZoneFixtures.h"
#include "api/KJQModuleLoader.h"
#include "decode/KJQBarcodeDecoder.h"
#include "postal/DeblurDotCode.h"
#include "sections/MultiThreadUnit.h"
#include "twod/common/DecoderResult.h"

namespace veltrosan {
namespace kjq {
namespace {

using zxing::PDF417DecodeInfo;
using zxing::pdf417::BarcodeValue;
using InfoList = std::vector<VTRef<PDF417DecodeInfo>>;

// Reaches the process-wide entry table to put test doubles in it; the
// previous entries come back at the end of the scope.
class EntryScope : public KJQModuleLoader {
public:
    EntryScope() : m_saved(table()) {}
    ~EntryScope() override { table() = m_saved; }
    static KJQModuleEntries& table() { return KJQModuleLoader::m_Instance.*(&EntryScope::m_entries); }

private:
    KJQModuleEntries m_saved;
};

// An info of rows x columns data columns whose every cell read value with
// count votes.
VTRef<PDF417DecodeInfo> UniformInfo(int rows, int columns, int value, int count)
{
    auto info = MakeRef<PDF417DecodeInfo>();
    info->rowCount = rows;
    info->columnCount = columns;
    info->allocate(rows, columns + 2);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns + 2; ++c) {
            info->candidateRows[r][c].push_back({value, {count, 7}});
            info->positionRows[r][c].push_back({{c, r}});
        }
    return info;
}

int VotesFor(VTArrayRef<BarcodeValue*>& rows, int r, int c, int value)
{
    const auto& votes = rows[r][c].getVotes();
    const auto it = votes.find(value);
    return it == votes.end() ? 0 : it->second.first;
}

// Infos of the table's rows with both indicators or one vote; narrower or
// shorter ones are left out; counts of one value add up over the infos.
TEST(Pdf417Voting, InfosOfTheTableSizeVoteAndCountsAdd)
{
    InfoList infos = {UniformInfo(10, 4, 123, 2), UniformInfo(10, 5, 123, 3), UniformInfo(10, 3, 500, 9),
                      UniformInfo(9, 4, 600, 9)};
    VTArrayRef<BarcodeValue*> rows;
    VTArrayRef<BarcodeValue> cells;
    KJQBarcodeDecoder::CalcCombineCodeWordsMatrix(rows, cells, infos, 10, 6, 0);
    ASSERT_EQ(rows->size(), 10u);
    ASSERT_EQ(cells->size(), 60u);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(rows[r], cells->data() + r * 6);
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(VotesFor(rows, r, c, 123), 5) << r << "," << c;
            EXPECT_EQ(VotesFor(rows, r, c, 500), 0);
            EXPECT_EQ(VotesFor(rows, r, c, 600), 0);
            EXPECT_EQ(rows[r][c].getPositions(123), (zxing::pdf417::PositionList{{c, r}}));
        }
    }
    // The infos keep their own counts: a second vote over them is the same.
    EXPECT_EQ(infos[0]->candidateRows[3][2][0].second.first, 2);
    EXPECT_EQ(infos[1]->candidateRows[3][2][0].second.first, 3);
    KJQBarcodeDecoder::CalcCombineCodeWordsMatrix(rows, cells, infos, 10, 6, 0);
    EXPECT_EQ(VotesFor(rows, 9, 5, 123), 5);
}

TEST(Pdf417Voting, LowEcLevelReRunNeedsDisagreeingTexts)
{
    const struct {
        std::vector<std::string> texts;
        bool reRun;
    } cases[] = {
        {{"T1"}, false},
        {{"T1", "T1", "T2", "T3", "T4"}, false},
        {{"T1", "T1", "T2", "T3", "T4", "T5", "T6"}, true},
        {{"A", "B", "C"}, true},
        {{"A", "B", "B", "C"}, false},
    };
    for (const auto& c : cases) {
        std::vector<VTRef<zxing::Result>> results;
        for (const std::string& t : c.texts)
            results.push_back(MakeRef<zxing::Result>(t, zxing::Result::Bytes(), zxing::Result::Bytes(),
                                                     zxing::Result::Points(), BF_PDF417, 3));
        EXPECT_EQ(KJQBarcodeDecoder::NeedsLowEcLevelReRun(results), c.reRun) << c.texts.size();
    }
}

// A deblurrer double that answers the most frequent rows, columns and
// level of the infos it is given, and notes whether it was asked to deblur.
struct ConsensusDouble : VTObjectBase {
    InfoList infos;
    int rows = -1, columns = -1, level = -1;
};
bool g_deblurCalled = false;

template <class F>
int MostFrequent(const InfoList& infos, F field)
{
    std::map<int, int> tally;
    for (const auto& i : infos)
        ++tally[field(*i)];
    return tally.empty() ? -1
                         : std::max_element(tally.begin(), tally.end(), [](const auto& a, const auto& b) {
                               return a.second < b.second;
                           })->first;
}

void BindConsensusDouble(KJQModuleEntries& e)
{
    e.InitPdf417Deblur = [](entry::ObjectRef& instance, CImageParameters*, const DecodeUnitSettings*,
                            VTContourImg*) { instance = MakeRef<ConsensusDouble>(); };
    e.SetPDF417DecodeInfoInstance = [](entry::ObjectRef instance, entry::DecodeInfoRef info) {
        static_cast<ConsensusDouble*>(instance.get())->infos.push_back(info);
    };
    e.CalcDecodeInfoInstance = [](entry::ObjectRef instance, int) {
        auto* d = static_cast<ConsensusDouble*>(instance.get());
        d->rows = MostFrequent(d->infos, [](const PDF417DecodeInfo& i) { return i.rowCount; });
        d->columns = MostFrequent(d->infos, [](const PDF417DecodeInfo& i) { return i.columnCount + 2; });
        d->level = MostFrequent(d->infos, [](const PDF417DecodeInfo& i) { return i.ecLevel; });
    };
    e.GetDeccodeInfoInstance = [](entry::ObjectRef instance, int& rows, int& columns, int& level, int& fourth) {
        auto* d = static_cast<ConsensusDouble*>(instance.get());
        rows = d->rows;
        columns = d->columns;
        level = d->level;
        fourth = -1;
    };
    e.PDF417DeblurDecodeInstance = [](entry::ObjectRef, entry::DecoderResultRef&, VTMatrix*, KJQ_CodeArea*) {
        g_deblurCalled = true;
    };
}

struct Damage {
    int row0, row1, col0, col1;  // data cells [row0, row1) x [col0, col1) lost
};

// A read of the clean symbol that lost the cells of damage, as a read of a
// damaged print would.
VTRef<PDF417DecodeInfo> DamagedRead(const PDF417DecodeInfo& clean, const Damage& damage, int attempt)
{
    auto info = MakeRef<PDF417DecodeInfo>(clean);
    info->allocate(clean.rowCount, clean.columnCount + 2);
    for (int r = 0; r < clean.rowCount; ++r)
        for (int c = 0; c < clean.columnCount + 2; ++c) {
            const bool lost = r >= damage.row0 && r < damage.row1 && c - 1 >= damage.col0 && c - 1 < damage.col1;
            if (lost)
                continue;
            info->candidateRows[r][c] = clean.candidateRows[r][c];
            info->positionRows[r][c] = clean.positionRows[r][c];
        }
    info->attemptIndex = attempt;
    return info;
}

VTRef<zxing::Result> Recover(InfoList infos, const VTRef<VTMatrix>& image, int rows)
{
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_PDF417, 2, 2, image->cols() - 4, 3 * rows);
    zone->pdf417Info.minCodewordWidth = 34.0f;
    DecodeUnitSettings settings;
    return KJQBarcodeDecoder::deblurPdf417(image.get(), image, nullptr, &settings, *zone, 1, false, 0, infos);
}

// Three damaged reads of a zint symbol (a light band across rows 2 to 4,
// a blot over data columns 1 and 2, a corner lost) fail alone; their votes
// decode it without the deblurring stage.
TEST(Pdf417Recovery, VotesOfDamagedReadsDecodeTheSymbol)
{
    const std::string text =
        "Voting recovers the codewords that each damaged read of this symbol lost; every cell was seen by one "
        "of three reads, never by all, 0123456789";
    const pdf417test::Grid grid =
        pdf417test::trimPdf417(pdf417test::zintDump("-b 55 --secure=2 --cols=6", text), false);
    pdf417test::Decoded clean = pdf417test::decodeGrid(grid, false);
    ASSERT_TRUE(clean.result);
    ASSERT_TRUE(clean.info);
    const int rows = clean.detection->getBarcodeRowCount();
    ASSERT_GE(rows, 12);
    clean.info->rowCount = rows;
    clean.info->columnCount = clean.detection->getBarcodeColumnCount();
    clean.info->ecLevel = clean.detection->getBarcodeECLevel();
    ASSERT_EQ(clean.info->columnCount, 6);
    ASSERT_EQ(clean.info->ecLevel, 2);

    const Damage damages[] = {{2, 5, 0, 6}, {0, rows, 1, 3}, {rows - 4, rows, 3, 6}};
    const VTRef<VTMatrix> image = pdf417test::render(grid, 1, 3, 2);
    EntryScope scope;
    BindConsensusDouble(EntryScope::table());
    InfoList all;
    int attempt = 3;
    for (const Damage& d : damages) {
        const VTRef<PDF417DecodeInfo> read = DamagedRead(*clean.info, d, attempt--);
        g_deblurCalled = false;
        EXPECT_FALSE(Recover({read}, image, rows)) << "one damaged read decoded";
        EXPECT_TRUE(g_deblurCalled);
        all.push_back(DamagedRead(*clean.info, d, attempt + 1));
    }

    g_deblurCalled = false;
    const VTRef<zxing::Result> result = Recover(all, image, rows);
    ASSERT_TRUE(result);
    EXPECT_FALSE(g_deblurCalled);
    EXPECT_EQ(result->getText(), text);
    EXPECT_EQ(result->getBarcodeFormat(), BF_PDF417);
    EXPECT_EQ(result->getModuleSize(), 2);
    EXPECT_EQ(result->getPDF417Details().rows, rows);
    EXPECT_EQ(result->getPDF417Details().columns, 6);
    EXPECT_EQ(result->getPDF417Details().errorCorrectionLevel, 2);
}

// Without the consensus sizes the infos go to the deblurring stage, and a
// zone of another type gives nothing.
TEST(Pdf417Recovery, UnknownSizesGoToTheDeblurrer)
{
    EntryScope scope;
    KJQModuleEntries& e = EntryScope::table();
    BindConsensusDouble(e);
    e.GetDeccodeInfoInstance = [](entry::ObjectRef, int& rows, int& columns, int& level, int& fourth) {
        rows = columns = level = fourth = -1;
    };
    InfoList infos = {UniformInfo(10, 4, 123, 2)};
    const VTRef<VTMatrix> image = NoiseImage(80, 40);
    VTRef<KJQ_CodeArea> zone = BoxZone(LBF_PDF417, 2, 2, 70, 30);
    g_deblurCalled = false;
    EXPECT_FALSE(KJQBarcodeDecoder::deblurPdf417(image.get(), image, nullptr, nullptr, *zone, 1, false, 0, infos));
    EXPECT_TRUE(g_deblurCalled);

    g_deblurCalled = false;
    zone->formatContainer.locatedType = LBF_QR_CODE;
    EXPECT_FALSE(KJQBarcodeDecoder::deblurPdf417(image.get(), image, nullptr, nullptr, *zone, 1, false, 0, infos));
    EXPECT_FALSE(g_deblurCalled);
}

// What the QR deblurring entry saw.
struct QrCall {
    bool called = false;
    int box[4] = {0, 0, 0, 0};
    float moduleSize = 0;
    int flags = -1;
};
QrCall g_qrCall;

// A two-dimensional zone hands its box clipped to the image, its module
// size and flags to its entry; an empty entry yields nothing.
TEST(DeblurAttempt, TwoDimensionalZoneReachesItsEntry)
{
    const VTRef<VTMatrix> gray = NoiseImage(60, 50);
    VTRef<KJQ_CodeArea> zone = Zone(LBF_QR_CODE, {{-5, 4}, {70, 4}, {70, 40}, {-5, 40}});
    zone->moduleSize = 3.5f;
    zone->qrModel1Enabled = true;
    MultiThreadUnit unit(zone.get(), false, 0, true, DM_DEEP_ANALYSIS);
    unit.grayImage = gray.get();
    VTRef<VTMatrix> out;

    EntryScope scope;
    EntryScope::table().deblurQRCode = nullptr;
    EXPECT_FALSE(KJQBarcodeDecoder::DeblurAttemptDecode(unit, out));

    g_qrCall = QrCall();
    EntryScope::table().deblurQRCode = [](entry::ResultRef& result, VTMatrix*, int* box, float moduleSize, int flags,
                                          CImageParameters*, const DecodeUnitSettings*, VTContourImg*) {
        g_qrCall.called = true;
        std::copy(box, box + 4, g_qrCall.box);
        g_qrCall.moduleSize = moduleSize;
        g_qrCall.flags = flags;
        result = MakeRef<zxing::Result>("QR", zxing::Result::Bytes(), zxing::Result::Bytes(), zxing::Result::Points(),
                                        BF_QR_CODE, 3);
    };
    const VTRef<zxing::Result> result = KJQBarcodeDecoder::DeblurAttemptDecode(unit, out);
    ASSERT_TRUE(g_qrCall.called);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "QR");
    EXPECT_EQ(std::vector<int>(g_qrCall.box, g_qrCall.box + 4), (std::vector<int>{0, 4, 59, 40}));
    EXPECT_FLOAT_EQ(g_qrCall.moduleSize, 3.5f);
    EXPECT_EQ(g_qrCall.flags, 1);
}

// What the DotCode deblurrer was made with.
struct DotCodeCall {
    bool called = false;
    std::vector<VTPoint_<int>> corners;
    float moduleSize = 0;
    MirrorMode mirrorMode = MM_NORMAL;
    const VTMatrix* image = nullptr;
    const DecodeUnitSettings* settings = nullptr;
    const CImageParameters* parameters = reinterpret_cast<const CImageParameters*>(1);
    int areaWidth = 0;
    int areaHeight = 0;
};
DotCodeCall g_dotCall;

// Puts a runner in for the scope; the real read comes back at its end.
struct DotCodeRunnerScope {
    explicit DotCodeRunnerScope(DeblurDotCode::Runner runner) { DeblurDotCode::SetRunner(runner); }
    ~DotCodeRunnerScope() { DeblurDotCode::SetRunner(nullptr); }
};

// A DotCode zone's deep-analysis attempt makes the DotCode deblurrer from
// the grey image and the zone's box clipped to it (clockwise from the
// top-left), the module size and the attempt's settings, and takes its
// result; without a reading deblurrer the attempt yields nothing.
TEST(DeblurAttempt, DotCodeZoneReachesItsDeblurrer)
{
    const VTRef<VTMatrix> gray = NoiseImage(60, 50);
    VTRef<KJQ_CodeArea> zone = Zone(LBF_DOTCODE, {{10, -3}, {75, 6}, {70, 44}, {6, 40}});
    zone->moduleSize = 4.5f;
    MultiThreadUnit unit(zone.get(), false, 0, true, DM_DEEP_ANALYSIS);
    unit.grayImage = gray.get();
    VTRef<VTMatrix> out;
    EXPECT_FALSE(KJQBarcodeDecoder::DeblurAttemptDecode(unit, out));

    DotCodeRunnerScope scope([](DeblurDotCode& d) {
        g_dotCall.called = true;
        g_dotCall.corners.assign(d.callerCorners.begin(), d.callerCorners.end());
        g_dotCall.moduleSize = d.moduleSizeX;
        g_dotCall.mirrorMode = d.mirrorMode;
        g_dotCall.image = d.image;
        g_dotCall.settings = d.settings;
        g_dotCall.parameters = d.imageParameters;
        g_dotCall.areaWidth = d.areaWidth;
        g_dotCall.areaHeight = d.areaHeight;
        d.result = MakeRef<zxing::Result>("DOT", zxing::Result::Bytes(), zxing::Result::Bytes(),
                                          zxing::Result::Points(), BF_DOTCODE, 4);
        return true;
    });
    g_dotCall = DotCodeCall();
    const VTRef<zxing::Result> result = KJQBarcodeDecoder::DeblurAttemptDecode(unit, out);
    ASSERT_TRUE(g_dotCall.called);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getText(), "DOT");
    EXPECT_EQ(g_dotCall.corners, (std::vector<VTPoint_<int>>{{6, 0}, {59, 0}, {59, 44}, {6, 44}}));
    EXPECT_FLOAT_EQ(g_dotCall.moduleSize, 4.5f);
    EXPECT_EQ(g_dotCall.mirrorMode, MM_BOTH);  // no format specification
    EXPECT_EQ(g_dotCall.image, gray.get());
    EXPECT_EQ(g_dotCall.settings, &unit.settings);
    EXPECT_EQ(g_dotCall.parameters, nullptr);
    EXPECT_EQ(g_dotCall.areaWidth, 53);
    EXPECT_EQ(g_dotCall.areaHeight, 44);
}

}  // namespace
}  // namespace kjq
}  // namespace veltrosan
