#pragma once

namespace veltrosan {
namespace kjq {

struct DecodeFragmentInfo;

// A guard's score lowered by how far from the search origin it lies, for the
// guards of one search over range widths: what the scoring reads of info is
// taken once, the slides score every match they find with it.
// CalcStartEndPatternMatchScore is one such score.
class GuardDistanceScore {
public:
    GuardDistanceScore(DecodeFragmentInfo& info, int range);

    int operator()(int score, int distance) const
    {
        if (range_ <= 0)
            return 0;
        const int near = score - score * distance / range_;
        // A UPC-E guard off its origin raises the decoder's score factor.
        if (upcEScoreFactor_ != nullptr && distance > 3)
            *upcEScoreFactor_ = 1.3f;
        return static_cast<int>(near * nearWeight_ + scoreWeight_ * score);
    }

private:
    int range_ = 0;
    float nearWeight_ = 0.0f;
    float scoreWeight_ = 0.0f;  // 1 - nearWeight_, as a float
    float* upcEScoreFactor_ = nullptr;
};

}  // namespace kjq
}  // namespace veltrosan
