#pragma once

#include <vector>

#include "oned/KJQOnedDecoderBase.h"
#include "ostrune/VTPoint.h"

namespace veltrosan {
namespace kjq {

// One value voted for by the rows of a Pharmacode zone.
struct lineResultInfo {
    int rows = 0;
    int scoreSum = 0;
};

// Reads one-track Pharmacode: bars only, no start or stop, narrow counting
// 2^k and wide 2^(k+1) for the k-th bar from the right. Up to ten central
// rows vote for the value; the reading from the other end rides along as a
// candidate result.
class KJQPharmaCodeDecoder : public KJQOnedDecoderBase {
public:
    KJQPharmaCodeDecoder(VTContourImg* contour, const CImageParameters* params);
    KJQPharmaCodeDecoder(VTContourImg* contour, const KJQ_CodeArea* area, const CImageParameters* params);
    ~KJQPharmaCodeDecoder() override = default;

    VTRef<zxing::Result> DecodeInner(bool reversed, bool) override;
    // The same bars read from the other end, as a second result.
    VTRef<zxing::Result> GetReversedResult(VTRef<zxing::Result> result);

    // The value of one row and its line score; false when the row takes no part.
    bool ReadRowValue(const KJQOnedRowDecoder& row, int& value, int& lineScore) const;

    // Orders points by x.
    static bool compareX(const VTPoint_<int>& a, const VTPoint_<int>& b) { return a.x < b.x; }
    // The x and y extent of each contour of binary (bars 255).
    static std::vector<std::pair<int, int>> CheckColorBar(const VTMatrix& binary);
};

// ((e - |e - w|) / e)^2 x 100 on the widths in 1/128; 0 for no expected width
// or a width off by more than e.
int CalcBarScore(float width, float expected);
// 0.7 x the smallest score + 0.3 x the mean, 0 for none.
int CalcLineScore(const std::vector<int>& scores);
// The bars of value, least significant first: 1 narrow, 3 wide.
void CalcuStandWidth(int value, std::vector<int>& widths);

}  // namespace kjq
}  // namespace veltrosan
