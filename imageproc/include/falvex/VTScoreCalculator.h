#pragma once

#include <vector>

#include "ostrune/VTExport.h"

namespace veltrosan {

struct VTSubScore {
    int points;
    int fullPoints;
};

// Sum of sub-scores as whole percentages; computed once per Init.
class VT_API VTScoreCalculator {
public:
    VTScoreCalculator() { Init(); }
    virtual ~VTScoreCalculator() = default;

    void Init();
    void AddSubScore(int points, int fullPoints);
    int GetScore();

protected:
    virtual void CalcScore();

    std::vector<VTSubScore> m_subScores;
    int m_score;
};

}  // namespace veltrosan
