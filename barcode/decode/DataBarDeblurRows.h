#pragma once

#include <vector>

#include "api/KJQModuleEntryTypes.h"
#include "oned/DeblurResultBar.h"
#include "oned/DeblurResultCandidateUnit.h"
#include "oned/DeblurResultUnit.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "twod/common/Result.h"

class CImageParameters;

namespace veltrosan {
class VTContourImg;
namespace kjq {

class KJQOnedDecoderBase;

// The deblurred units of one symbol row with their alternatives, as the
// entry table hands rows around.
class DeblurRowGroup : public VTObjectBase {
public:
    std::vector<DeblurResultUnit> units;
    std::vector<DeblurResultCandidateUnit> candidates;
};

// The decoded units of one DataBar row as decoder reads it from the row's
// deblurred counts (reversed: read right to left), alternatives tried best
// first, 128 combinations at most; empty when none reads.
std::vector<int> DecodeDatabarOneRow(std::vector<std::vector<DeblurResultUnit>>& rows,
                                     std::vector<std::vector<DeblurResultCandidateUnit>>& candidates,
                                     const std::vector<DeblurResultBar>& bars, VTRef<KJQOnedDecoderBase> decoder,
                                     int row, bool reversed);

// A stacked DataBar symbol (format 0x4000 or 0x10000, anything else reads
// nothing) from the deblurred counts of its rows; widths receives the
// decoded units of the last attempt.
void DecodeDatabarDeblurResult(VTRef<zxing::Result>& result, std::vector<int>& widths, VTContourImg* image,
                               const CImageParameters* params, std::vector<std::vector<DeblurResultUnit>>& rows,
                               std::vector<std::vector<DeblurResultCandidateUnit>>& candidates, int format);

// The entry-table form: rows as DeblurRowGroup objects.
void DecodeDatabarDeblurResultEntry(entry::ResultRef& result, int first, int second, VTContourImg* image,
                                    CImageParameters* params, std::vector<entry::ObjectRef>& rows,
                                    std::vector<entry::ObjectRef>& candidates, int format);

}  // namespace kjq
}  // namespace veltrosan
