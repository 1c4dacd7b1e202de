#pragma once

#include <array>

#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/ThreadKeptBlocks.h"

namespace veltrosan {
namespace kjq {

struct ExtensionPoints;

// The multi-row decoder of the linear symbologies: probe rows, row extension
// from the seek points, result assembly. Blocks are kept per thread: a
// decoder is made for every format tried on every deblurred line.
class KJQOnedDecoder : public KJQOnedDecoderBase, public ThreadKeptAllocation<KJQOnedDecoder, 2> {
public:
    KJQOnedDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params);
    KJQOnedDecoder(VTContourImg* contour, const CImageParameters* params);
    ~KJQOnedDecoder() override = default;

    VTRef<zxing::Result> DecodeInner(bool reverse, bool secondFlag) override;
    VTRef<zxing::Result> DecodeInnerForFastLocation(bool reverse, int* extra) override;
    bool GetUnitByLessRows() override;
    void ResetAllDecodeInfo(bool keepModuleSizes) override;

    virtual void CompleteDecodeResult() {}
    virtual void ExtendOutside(SeekUnitStartPt&, SeekUnitStartPt&, bool) {}
    virtual bool ExtendTwoSeekPt(SeekUnitStartPt& first, SeekUnitStartPt& second);

protected:
    // Row extension and result assembly; each is its own component and
    // finds nothing until that component is in.
    virtual bool ExtendAndDecode(bool reverse);
    virtual void ReCalculateDecodeResultScore();
    virtual bool isBarMissing();
    virtual VTRef<zxing::Result> GetResult(bool reverse);
    // The text, its second form, the module widths, score and composite flag
    // of the voted units, with the bytes of the text the format reports;
    // false when no final result holds.
    bool AssembleResultText(std::string& text, std::string& secondText, std::vector<int>& widths, int& score,
                            bool& isComposite, zxing::Result::Bytes& rawBytes);
    // Width and height of a result's corners: the means of opposite edges.
    static void CornerSpan(const VTPoint_<int>* corners, int& width, int& height);
    // Score, direction, module row, composite flag, widths and details of
    // a result made from the assembled text.
    void CompleteResult(zxing::Result& result, int score, const std::vector<int>& widths, bool reverse,
                        bool isComposite, std::uint64_t format);

    // Extends seek points 0 and 1, then 2 and 3, where they have not met.
    void ExtendMiddlePairs(bool& fromMid);
    // Width-vector decoding: a row's start and stop points and its re-cut
    // segments (false when it has neither pattern), and the image rows of a
    // tall vector code area.
    bool PrepareVectorRow(VTRef<KJQOnedRowDecoder>& row, bool reverse);
    void AddImageRowsOfVectorArea(bool reverse, bool& fromMid);

    // Frames the result with virtual start and stop units when the decode ran
    // without start and stop patterns; false when Code 128 has no subset.
    bool AddVirtualStartStopUnits();

public:
    // Row extension steps.
    int ElementsPerStep(const SeekUnitStartPt* a = nullptr, const SeekUnitStartPt* b = nullptr) const;
    bool IsFinishedSeekPt(SeekUnitStartPt& a, SeekUnitStartPt& b);
    // One step of both seek points, in the lists the steps share.
    bool ExtendOneUnit(SeekUnitStartPt& a, SeekUnitStartPt& b, SeekUnitStartPt& newA, SeekUnitStartPt& newB,
                       ExtensionPoints& lists);
    bool ExtendSingleRow(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b, int* outA,
                         int* outB);
    // ExtendSingleRow at a normalised module m and s elements a step that
    // the caller already has.
    bool ExtendSingleRowAtModule(VTRef<KJQOnedRowDecoder>& row, SeekUnitStartPt& a, SeekUnitStartPt& b, int* outA,
                                 int* outB, int m, int s);
    bool CalNextUnitSegments(SeekUnitStartPt& seek, VTRef<KJQOnedRowDecoder>& row, int elements, int* out);
    bool ExtendNoTriedRows(SeekUnitStartPt& seek);
    bool AlignSeekPtUnitInRow(SeekUnitStartPt& seek, VTRef<KJQOnedRowDecoder>& row, int rowIndex);
    bool AlignNewAddRow(bool fromMid, bool finished01, bool finished23);
    bool ExtendRowFromMid();
    int GetMidUnit(int seekPtNo);
    bool NeedToExtendMid(std::array<bool, 2>& halfDone);
    // Characters of one EAN/UPC half, 0 for other formats.
    int HalfDigitCount() const;
    // DataBar Expanded: the position code (0 finder, 1 right, 2 left
    // character) of the seek point's frontier or of the element beyond it;
    // -1 for the other formats.
    int ExpandedPositionCode(const SeekUnitStartPt& seek, bool next) const;
};

// Elements of one character of a single format; dataBarElements for the
// DataBar formats other than Limited, -1 for formats without characters.
int OnedCharacterElements(std::uint64_t format, int dataBarElements);

}  // namespace kjq
}  // namespace veltrosan
