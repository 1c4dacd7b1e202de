#include "RegexEngineExpression.h"

#include <algorithm>
#include <cctype>

namespace veltrosan {

namespace {

std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u) && c != ' ')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string expressionOf(const RegexElement& leaf)
{
    if (leaf.candidates.empty())
        return std::string();
    std::string out = "(?:";
    for (size_t i = 0; i < leaf.candidates.size(); ++i)
        out += (i ? "|" : "") + escaped(leaf.candidates[i]);
    out += ")";
    const int lo = std::max(leaf.minRepeat, 0);
    if (leaf.maxRepeat < 0 || leaf.maxRepeat >= 1000)
        out += "{" + std::to_string(lo) + ",}";
    else if (lo != 1 || leaf.maxRepeat != 1)
        out += "{" + std::to_string(lo) + "," + std::to_string(std::max(lo, leaf.maxRepeat)) + "}";
    return out;
}

}  // namespace

std::string BuildEngineExpression(const std::vector<RegexElement>& leaves, int first, int end)
{
    std::string expression;
    for (int k = std::max(first, 0); k < end && k < static_cast<int>(leaves.size()); ++k)
        expression += expressionOf(leaves[k]);
    return expression;
}

}  // namespace veltrosan
