#pragma once

#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

// The multi-row decoder of the linear symbologies: probe rows, row extension
// from the seek points, result assembly.
class KJQOnedDecoder : public KJQOnedDecoderBase {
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

    // Frames the result with virtual start and stop units when the decode ran
    // without start and stop patterns; false when Code 128 has no subset.
    bool AddVirtualStartStopUnits();
};

}  // namespace kjq
}  // namespace veltrosan
