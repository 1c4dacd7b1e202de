#include <gtest/gtest.h>

#include "falvex/BarcodeFormats.h"
#include "oned/KJQDataBarExpandedStackedDecoder.h"
#include "oned/KJQDatabarExpandedDecoder.h"
#include "oned/KJQDatabarExpandedFragmentDecoder.h"
#include "oned/tests/LinearResultFixtures.h"
#include "oned/tests/ScanZoneFixture.h"
#include "oned/tests/TurnedZoneFixture.h"
#include "testsupport/ScratchDirTest.h"

using namespace veltrosan;
using namespace veltrosan::kjq;
using namespace onedtest;

namespace {

class OnedDataBarExpandedDecoder : public symboltools::ScratchDirTest {};
struct DebugExpanded : KJQDatabarExpandedDecoder {
    using KJQDatabarExpandedDecoder::KJQDatabarExpandedDecoder;
    void Dump(const char* what) {
        std::printf("-- %s: result", what);
        for (int i : mDecodeResultUnitIndexes) { const OnedUnit& u = mUnitPool[i]; std::printf(" [%d %d..%d s%d e%d v%d c%d]", i, u.startIdx, u.endIdx, u.status, u.candidates[0].elementCount, u.candidates[0].value, u.score); }
        std::printf("\n");
    }
    VTRef<zxing::Result> DecodeInner(bool reverse, bool secondFlag) override {
        const VTMatrix* image = GetCodeAreaBinImage();
        mNormalizeLength = image != nullptr ? image->cols() : 0;
        CalcAllProbeLineRowNo();
        StatisticProbeLineStartEndPattern(reverse, secondFlag);
        std::printf("rows %zu rev %d\n", mProbeRows.size(), reverse);
        for (auto& r : mProbeRows) {
            std::printf(" row %d segs %zu start %d end %d", r->rowNo, r->segments.size(), r->startUnitIdx, r->endUnitIdx);
            if (r->startUnitIdx >= 0) { auto& u = mUnitPool[r->startUnitIdx]; std::printf(" S[%d..%d v%d st%d]", u.startIdx, u.endIdx, u.candidates[0].value, u.status); }
            if (r->endUnitIdx >= 0) { auto& u = mUnitPool[r->endUnitIdx]; std::printf(" E[%d..%d v%d st%d]", u.startIdx, u.endIdx, u.candidates[0].value, u.status); }
            std::printf("\n");
            if (r->rowNo == 110 || r->rowNo == 194) { for (auto& sg : r->segments) std::printf(" %d%c", sg.length, sg.color ? 'b' : 's'); std::printf("\n"); }
        }
        AlignProbeRowsStartEndPatten(reverse);
        AdjustAllDecodeRowsOrder();
        for (auto& row : mProbeRows) { row->triedMarkers[0] = -2; row->triedMarkers[3] = -2; }
        bool ok = ExtendAndDecode(reverse);
        Dump("after extend");
        std::printf("ok %d seek0 %d seek3 %d outside %d %d %d %d\n", ok, mSeekPts[0].frontierUnit, mSeekPts[3].frontierUnit, mOutsideExtendUnits[0], mOutsideExtendUnits[1], mOutsideExtendUnits[2], mOutsideExtendUnits[3]);
        if (!ok) return {};
        ReCalculateDecodeResultScore();
        CompleteDecodeResult();
        Dump("completed");
        if (!IsDecodeComplete()) return {};
        auto r = GetResult(reverse);
        std::printf("result %d\n", bool(r));
        return r;
    }
};


std::string ElementString(const std::string& data)
{
    std::string text;
    for (char c : data)
        if (c != '[' && c != ']')
            text.push_back(c);
    return text;
}

VTRef<zxing::Result> ReadBinary(const LinearSymbol& binary, float moduleSize)
{
    const std::vector<VTPoint_<int>> bars = BarBox(*binary.binary);
    ScanZone zone = ZoneOver<DebugExpanded>(binary, BF_GS1_DATABAR_EXPANDED, moduleSize, bars.data());
    DecodeUnitSettings settings;
    settings.barcodeFormat = BF_GS1_DATABAR_EXPANDED;
    zone.decoder->mDecodeUnitSettings = &settings;
    zone.decoder->mFragmentDecoder = DatabarExpandedFragmentDecoder;
    return DecodeZone(zone);
}

TEST_F(OnedDataBarExpandedDecoder, Probe)
{
    for (const char* data : {"[01]90012345678908[3103]001750"}) {
        for (int ppm : {3}) {
            Degradation d;
            TurnedZone turned = MakeTurnedZone(m_dir, 31, data, ppm, d);
            ASSERT_TRUE(turned.zone.binary);
            VTRef<zxing::Result> result = ReadBinary(turned.zone, turned.moduleSize);
            std::printf("%s %d -> %s\n", data, ppm, result ? result->getText().c_str() : "<none>");
            result = ReadBinary(turned.thresholded, turned.moduleSize);
            std::printf("%s %d -> %s\n", data, ppm, result ? result->getText().c_str() : "<none>");
        }
    }
}

TEST_F(OnedDataBarExpandedDecoder, ProbeStacked)
{
    for (int cols : {1, 2, 3}) {
        const char* data = "[01]90012345678908[3103]001750";
        Degradation d;
        TurnedZone turned = MakeTurnedZone(m_dir, 81, data, 3, d, "--cols=" + std::to_string(cols));
        ASSERT_TRUE(turned.zone.binary);
        for (LinearSymbol* b : {&turned.zone, &turned.thresholded}) {
            const std::vector<VTPoint_<int>> bars = BarBox(*b->binary, true);
            ScanZone zone = ZoneOver<KJQDataBarExpandedStackedDecoder>(*b, BF_GS1_DATABAR_EXPANDED_STACKED, 3.0f, bars.data());
            DecodeUnitSettings settings;
            settings.barcodeFormat = BF_GS1_DATABAR_EXPANDED_STACKED;
            zone.decoder->mDecodeUnitSettings = &settings;
            zone.decoder->mFragmentDecoder = DatabarExpandedFragmentDecoder;
            VTRef<zxing::Result> result = DecodeZone(zone);
            auto& dec = static_cast<KJQDataBarExpandedStackedDecoder&>(*zone.decoder);
            std::printf("cols %d -> %s groups %zu perRow %d last %d lastFinder %d\n", cols, result ? result->getText().c_str() : "<none>", dec.mRowGroups.size(), dec.mFindersPerRow, dec.mFindersInLastRow, dec.mLastFinder);
        }
    }
}

}  // namespace
