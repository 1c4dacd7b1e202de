#pragma once

#include "ostrune/Avx2Target.h"
#include "sampling/MXSampler.h"

namespace veltrosan {
namespace kjq {

#if KIT_AVX2_TARGET
// The first four candidates' first points and scores, one vector each.
struct FourCandidates {
    __m128i x, y, score;
};

__attribute__((target("avx2"))) inline FourCandidates fourCandidates(const MXSampler::LocationModule* m)
{
    return {_mm_setr_epi32(m[0].points[0].x, m[1].points[0].x, m[2].points[0].x, m[3].points[0].x),
            _mm_setr_epi32(m[0].points[0].y, m[1].points[0].y, m[2].points[0].y, m[3].points[0].y),
            _mm_setr_epi32(m[0].score, m[1].score, m[2].score, m[3].score)};
}
#endif

}  // namespace kjq
}  // namespace veltrosan
