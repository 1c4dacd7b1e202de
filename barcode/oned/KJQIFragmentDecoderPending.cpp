// Start/stop search and result assembly of the fragment framework. Until the
// framework lands these report that nothing was found, so the decoder spine
// can be linked and exercised with symbology doubles.
#include "oned/KJQIFragmentDecoder.h"

namespace veltrosan {
namespace kjq {

bool KJQIFragmentDecoder::FindStartOrEnd(DecodeFragmentInfo&, int, int, std::vector<int>&, std::vector<int>&, bool,
                                         bool)
{
    return false;
}

bool KJQIFragmentDecoder::FindAllstartOrEnd(const Segments&, void*, int, int, std::vector<int>&, bool)
{
    return false;
}

bool KJQIFragmentDecoder::FindStartOrEndInner(DecodeFragmentInfo&, int*, int*, int, OnedPattern&,
                                              std::vector<OnedPattern>&, int, bool, int*, int*)
{
    return false;
}

bool KJQIFragmentDecoder::TryGetDecodeResultStr(void*, std::string&, std::string&, std::vector<int>*,
                                                std::vector<int>& widthsOut, bool&, int&, int&)
{
    widthsOut.clear();
    return false;
}

long long KJQIFragmentDecoder::GetStartOrEndPatternRange(const Segments&, int, int, bool, std::uint64_t, int)
{
    return -1;
}

void KJQIFragmentDecoder::CalculateStartAndEndScore(Segments&, oneDIntermediateResultInfo&, std::uint64_t) {}

bool KJQIFragmentDecoder::DecodeFragment(DecodeFragmentInfo&, bool, int, int, ContinousOnedUnit&, int, int, bool)
{
    return false;
}

}  // namespace kjq
}  // namespace veltrosan
