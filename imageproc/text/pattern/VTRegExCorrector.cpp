#include "falvex/VTRegExCorrector.h"

#include <algorithm>

#include "RegexParser.h"

namespace veltrosan {

VTRegExCorrector::VTRegExCorrector() : currentIndex(-1) {}
VTRegExCorrector::~VTRegExCorrector() = default;

std::vector<std::pair<int, int>> VTRegExCorrector::SetRegExStr(const std::string& pattern, std::vector<int>& counts)
{
    std::vector<std::pair<int, int>> ranges;
    // No pattern: every line is accepted as it is.
    if (pattern.empty())
        return ranges;
    // Every top-level "|" separates alternatives, whatever stands between.
    const std::vector<std::string> alternatives = SplitTopLevelAlternatives(pattern);
    for (size_t i = 0; i < alternatives.size(); ++i) {
        VTRef<VTRegex> matcher(new VTRegex(alternatives[i], static_cast<int>(i)));
        const std::vector<RegexElement>& elements = matcher->GetElements();
        if (elements.size() == 1 && elements[0].quantifierText.compare(0, 2, "{(") == 0) {
            const int lo = elements[0].groupMinLength;
            const int hi = elements[0].groupMaxLength;
            ranges.emplace_back(lo, hi);
            counts.push_back(matcher->GetLocalizationNotConsistInFixElementNum());
            matcher->SetCharRange(lo, hi < 0 ? 9999 : hi);
        }
        patterns.push_back(matcher);
    }
    return ranges;
}

VTRef<VTRegex> VTRegExCorrector::patternWithIndex(int index) const
{
    for (const VTRef<VTRegex>& p : patterns)
        if (p->GetPatternIndex() == index)
            return p;
    return nullptr;
}

float VTRegExCorrector::ExecuteCorrection(const RecognitionResult& line,
                                          std::vector<UnMatchRegExCharPositionInfo>& items, bool absolute,
                                          const std::vector<int>* deferred)
{
    if (patterns.empty())
        return 100;
    if (currentIndex != -1) {
        VTRef<VTRegex> chosen = patternWithIndex(currentIndex);
        if (!chosen || !chosen->ExecuteCorrection(line, absolute))
            return 0;
        return chosen->CheckRecognitionResultUsingRegEx(chosen->GetRegexCharMatchPositionsAndScore()[0], items);
    }
    currentIndex = 0;
    std::vector<size_t> order;
    for (size_t i = 0; i < patterns.size(); ++i)
        if (!deferred || std::find(deferred->begin(), deferred->end(), static_cast<int>(i)) == deferred->end())
            order.push_back(i);
    if (deferred)
        for (int d : *deferred)
            if (d >= 0 && d < static_cast<int>(patterns.size()) &&
                std::find(order.begin(), order.end(), static_cast<size_t>(d)) == order.end())
                order.push_back(static_cast<size_t>(d));
    float best = -100;
    for (size_t i : order) {
        VTRegex& matcher = *patterns[i];
        if (!matcher.ExecuteCorrection(line, absolute))
            continue;
        std::vector<UnMatchRegExCharPositionInfo> fresh;
        const float score =
            matcher.CheckRecognitionResultUsingRegEx(matcher.GetRegexCharMatchPositionsAndScore()[0], fresh);
        if (score > best) {
            best = score;
            currentIndex = matcher.GetPatternIndex();
            items = fresh;
        }
        if (score > 99.9f)
            break;
    }
    return best;
}

}  // namespace veltrosan
