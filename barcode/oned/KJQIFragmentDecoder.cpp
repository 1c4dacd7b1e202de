/*
 * Holds the default behaviour of the virtual steps a fragment decoder may override: pattern
 * regeneration and start/end identification do nothing, the result check accepts, and a character
 * comes from its table row alone, while the one real test looks up the first and last result units
 * in the decoder's pool.
 */
#include "oned/KJQIFragmentDecoder.h"

#include "oned/KJQOnedDecoderBase.h"

namespace veltrosan {
namespace kjq {

bool KJQIFragmentDecoder::JudgeDecodeResultsLength(void* decoder)
{
    auto* d = static_cast<KJQOnedDecoderBase*>(decoder);
    if (d == nullptr || d->mDecodeResultUnitIndexes.empty())
        return false;
    // An index outside the pool counts as undecoded, so it fails the check instead of reading past
    // the pool.
    const auto status = [d](int index) {
        return index >= 0 && index < static_cast<int>(d->mUnitPool.size()) ? d->mUnitPool[static_cast<size_t>(index)].status
                                                                          : OUS_UNDECODED;
    };
    return status(d->mDecodeResultUnitIndexes.front()) == OUS_START &&
           status(d->mDecodeResultUnitIndexes.back()) == OUS_STOP;
}

void KJQIFragmentDecoder::updateAllCandidatePatterns(std::vector<OnedPattern>&, DecodeFragmentInfo&,
                                                     const std::vector<DeblurResultBar>&, int*, int, int, int*,
                                                     float*, bool)
{
}

void KJQIFragmentDecoder::PatternToChar(OnedPattern& p, int, bool, char)
{
    p.ch = static_cast<char>('0' + p.charIdx % 10);
}

bool KJQIFragmentDecoder::ResultCheckSuccess(void*, std::string&, int)
{
    return true;
}

void KJQIFragmentDecoder::CalStartAndEndId(Segments&, std::vector<std::pair<int, int>>) {}

}  // namespace kjq
}  // namespace veltrosan
