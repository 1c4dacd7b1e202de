#include "falvex/VTScoreCalculator.h"

namespace veltrosan {

void VTScoreCalculator::Init()
{
    m_score = -1;
    m_subScores.clear();
}

void VTScoreCalculator::AddSubScore(int points, int fullPoints)
{
    m_subScores.push_back(VTSubScore{points, fullPoints});
}

int VTScoreCalculator::GetScore()
{
    if (m_score < 0)
        CalcScore();
    return m_score;
}

void VTScoreCalculator::CalcScore()
{
    if (m_score >= 0)
        return;
    m_score = 0;
    for (const VTSubScore& s : m_subScores)
        if (s.fullPoints != 0)
            m_score += s.points * 100 / s.fullPoints;
}

}  // namespace veltrosan
