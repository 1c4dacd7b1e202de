/*
 * Matches a whole path against a file pattern in one loop, without recursion. MatchFilePattern
 * walks path and pattern side by side and goes back to the latest star on a mismatch, while
 * MatchClass judges one character against a bracketed class and tells where the pattern goes on.
 * The directory part is compared too, so a*.jpg does not match /d/a.jpg but *.jpg does.
 */
#include "sources/FilePatternMatch.h"

#include <cctype>
#include <utility>
#include <vector>

namespace veltrosan {
namespace utility {

namespace {

// std::tolower is undefined for negative values other than EOF, so the byte goes in as unsigned.
signed char Lower(char c)
{
    return static_cast<signed char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsLetterOrDigit(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

enum class ClassResult { kMatch, kMismatch, kMalformed };

// Matches one path character against the class that opens at pattern[at]
// ("["); on success next is the position after its "]".
ClassResult MatchClass(const std::string& pattern, size_t at, char character, size_t& next)
{
    size_t p = at + 1;
    bool inverted = false;
    if (p < pattern.size() && (pattern[p] == '^' || pattern[p] == '!')) {
        inverted = true;
        ++p;
    }
    std::vector<std::pair<signed char, signed char>> ranges;
    bool hasRange = false;
    bool pendingDash = false;
    std::pair<signed char, signed char> range;
    for (;; ++p) {
        if (p >= pattern.size())
            return ClassResult::kMalformed;
        const char c = pattern[p];
        // A "]" right after the opening leaves no ranges, so [] matches no character and [!]
        // matches any. A dash just before the "]" has no effect: [a-] is the same as [a].
        if (c == ']') {
            if (hasRange)
                ranges.push_back(range);
            break;
        }
        if (c == '-') {
            if (pendingDash)
                return ClassResult::kMalformed;
            pendingDash = true;
        } else if (IsLetterOrDigit(c)) {
            // A second dash widens the same range: a-c-f goes from a..a to a..c and then to a..f.
            if (pendingDash) {
                // A dash before the first letter or digit has no low end: x is dropped.
                if (hasRange)
                    range.second = Lower(c);
                pendingDash = false;
            } else {
                if (hasRange)
                    ranges.push_back(range);
                range = {Lower(c), Lower(c)};
                hasRange = true;
            }
        } else {
            return ClassResult::kMalformed;
        }
    }
    next = p + 1;
    const signed char x = Lower(character);
    bool inside = false;
    for (const auto& r : ranges)
        if (r.first <= x && x <= r.second)
            inside = true;
    return inside != inverted ? ClassResult::kMatch : ClassResult::kMismatch;
}

}  // namespace

bool MatchFilePattern(const std::string& path, const std::string& pattern)
{
    size_t s = 0;
    size_t p = 0;
    // Only the latest "*" is remembered: on a mismatch it takes one more
    // character and matching resumes right after it.
    bool haveStar = false;
    size_t starPattern = 0;
    size_t starPath = 0;
    while (s < path.size()) {
        bool matched = false;
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                haveStar = true;
                starPattern = p;
                starPath = s;
                ++p;
                continue;
            }
            if (c == '?') {
                matched = true;
                ++p;
            } else if (c == '[') {
                size_t next = 0;
                const ClassResult r = MatchClass(pattern, p, path[s], next);
                // Ends the whole match instead of going back to the star, since the class stays
                // malformed whatever character it meets.
                if (r == ClassResult::kMalformed)
                    return false;
                if (r == ClassResult::kMatch) {
                    matched = true;
                    p = next;
                }
            } else if (Lower(c) == Lower(path[s])) {
                matched = true;
                ++p;
            }
        }
        if (matched) {
            ++s;
            continue;
        }
        if (!haveStar)
            return false;
        // For *.x and a.b.x, the dot at 1 matches but x then meets b. starPath goes from 1 to 2,
        // the pattern restarts at its dot, and the dot at 3 and the x at 4 complete the match.
        s = ++starPath;
        p = starPattern + 1;
    }
    // Stars left when the path ends stand for empty runs; anything else left over means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace utility
}  // namespace veltrosan
