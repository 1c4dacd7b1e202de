#include "RegexParser.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "ostrune/MathUtils.h"

namespace veltrosan {

const char kRegexAllCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_ ";
const char kRegexLocalizationNotConsistChars[] = "-_.";

namespace {

// A numeric list longer than this is cut: no recognised line is that long.
constexpr long kMaxNumericListEntries = 10000;

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Leading decimal digits; 0 without any.
long leadingNumber(const std::string& s)
{
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        v = std::min(v * 10 + (c - '0'), static_cast<long>(INT_MAX / 10));
    }
    return v;
}

void addRange(std::vector<std::string>& out, char from, char to)
{
    if (isUpper(from) && !isUpper(to)) {
        for (char c = from; c <= 'Z'; ++c)
            out.emplace_back(1, c);
        for (int c = 'a'; c <= static_cast<unsigned char>(to); ++c)
            out.emplace_back(1, static_cast<char>(c));
        return;
    }
    for (int c = static_cast<unsigned char>(from); c <= static_cast<unsigned char>(to); ++c)
        out.emplace_back(1, static_cast<char>(c));
}

// Characters of a class body: single ones and ranges a-b.
std::vector<std::string> classCharacters(const std::string& body)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '-' && i > 0 && i + 1 < body.size()) {
            addRange(out, body[i - 1], body[i + 1]);
            ++i;
            continue;
        }
        out.emplace_back(1, body[i]);
    }
    return out;
}

std::vector<std::string> numericList(const std::string& body)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = body.find(',', start);
        std::string part = body.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t dash = part.find('-');
        if (dash == std::string::npos) {
            out.push_back(part);
        } else {
            std::string high = part.substr(dash + 1);
            long a = leadingNumber(part.substr(0, dash));
            long b = std::min(leadingNumber(high), a + kMaxNumericListEntries - 1);
            for (long v = a; v <= b; ++v) {
                std::string s = std::to_string(v);
                if (s.size() < high.size())
                    s.insert(0, high.size() - s.size(), '0');
                out.push_back(s);
            }
        }
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

std::vector<std::string> escapeClass(char c)
{
    std::vector<std::string> out;
    auto add = [&out](char from, char to) { addRange(out, from, to); };
    switch (c) {
    case 'd': add('0', '9'); break;
    case 'D': add('A', 'Z'); add('a', 'z'); out.emplace_back(" "); out.emplace_back("_"); out.emplace_back("-"); break;
    case 'w': add('A', 'Z'); add('a', 'z'); add('0', '9'); out.emplace_back("_"); break;
    case 'W': out.emplace_back(" "); out.emplace_back("-"); break;
    case 's': out.emplace_back(" "); break;
    case 'S': add('A', 'Z'); add('a', 'z'); add('0', '9'); out.emplace_back("_"); out.emplace_back("-"); break;
    default: break;
    }
    return out;
}

bool isEscapeClass(char c) { return c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S'; }

// Index of the ")" closing the "(" at open, nested pairs counted; the last
// index when it is not closed.
size_t closingParenthesis(const std::string& text, size_t open)
{
    int level = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++level;
        else if (text[i] == ')' && --level == 0)
            return i;
    }
    return text.size() - 1;
}

size_t closingBracket(const std::string& text, size_t from)
{
    size_t end = text.find(']', from);
    return end == std::string::npos ? text.size() - 1 : end;
}

// Index of the last character of the token starting at i.
size_t tokenEndAt(const std::string& text, size_t i)
{
    if (text[i] == '[')
        return closingBracket(text, i + 1);
    if (text[i] == '\\' && i + 1 < text.size() && (isEscapeClass(text[i + 1]) || std::ispunct(static_cast<unsigned char>(text[i + 1]))))
        return i + 1;
    if (text[i] == '(')
        return closingParenthesis(text, i);
    return i;
}

// Index of the last character of the quantifier after tokenEnd (tokenEnd
// itself when there is none).
size_t quantifierEndAt(const std::string& text, size_t tokenEnd)
{
    size_t q = tokenEnd + 1;
    if (q >= text.size())
        return tokenEnd;
    if (text[q] == '{') {
        size_t close = text.find('}', q);
        return close == std::string::npos ? text.size() - 1 : close;
    }
    if (text[q] == '+' || text[q] == '*' || text[q] == '?')
        return q;
    return tokenEnd;
}

int flagsOf(const std::vector<std::string>& candidates)
{
    int flags = 0;
    for (const std::string& s : candidates)
        for (char c : s)
            flags |= (c >= '0' && c <= '9') ? 1 : isUpper(c) ? 2 : (c >= 'a' && c <= 'z') ? 4 : 8;
    return flags;
}

int elementScore(const RegexElement& e)
{
    int score = MathUtils::round((66 - static_cast<float>(e.candidates.size())) / 65.0f * 50.0f);
    int d1 = 20 - (e.maxStart - e.minStart);
    if (d1 >= 0)
        score += MathUtils::round(static_cast<float>(d1) / 20.0f * 20.0f);
    int d2 = 10 - (e.maxRepeat - e.minRepeat);
    if (d2 >= 0)
        score += MathUtils::round(static_cast<float>(d2) / 10.0f * 30.0f);
    return score;
}

}  // namespace

void SplitQuantifierReg(const std::string& text, RegexElement& element, size_t& tokenEnd, int& runMin, int& runMax,
                        RegexElement previous)
{
    // After a group of known length the offsets restart from its bounds.
    if (!previous.subElements.empty() && previous.groupMinLength >= 0) {
        runMin = previous.groupMinLength + previous.minStart;
        runMax = (previous.groupMaxLength < 0 ? 1000 : previous.groupMaxLength) + previous.maxStart;
    }
    element.minRepeat = 1;
    element.maxRepeat = 1;
    bool groupLength = false;
    size_t end = quantifierEndAt(text, tokenEnd);
    if (end != tokenEnd) {
        std::string q = text.substr(tokenEnd + 1, end - tokenEnd);
        element.quantifierText = q;
        if (q.size() >= 2 && q[0] == '{' && q[1] == '(') {
            groupLength = true;
            std::string body = q.substr(2);
            size_t close = body.find(')');
            body = body.substr(0, close);
            size_t comma = body.find(',');
            if (comma == std::string::npos) {
                element.groupMinLength = element.groupMaxLength = static_cast<int>(leadingNumber(body));
            } else {
                std::string low = body.substr(0, comma), high = body.substr(comma + 1);
                element.groupMinLength = static_cast<int>(leadingNumber(low));
                element.groupMaxLength = high.empty() ? -1 : static_cast<int>(leadingNumber(high));
            }
        } else if (q[0] == '{') {
            std::string body = q.substr(1, q.size() - (q.back() == '}' ? 2 : 1));
            size_t comma = body.rfind(',');
            if (comma == std::string::npos) {
                element.minRepeat = element.maxRepeat = static_cast<int>(leadingNumber(body));
            } else {
                std::string low = body.substr(0, comma), high = body.substr(comma + 1);
                element.minRepeat = static_cast<int>(leadingNumber(low));
                element.maxRepeat = high.empty() ? -1 : static_cast<int>(leadingNumber(high));
            }
        } else if (q == "+") {
            element.maxRepeat = 1000;
        } else if (q == "*") {
            element.minRepeat = 0;
            element.maxRepeat = 1000;
        } else if (q == "?") {
            element.minRepeat = 0;
        }
    }
    element.text = element.tokenText + element.quantifierText;
    tokenEnd = end;

    if (element.subElements.empty()) {
        size_t shortest = 0, longest = 0;
        for (size_t i = 0; i < element.candidates.size(); ++i) {
            size_t len = element.candidates[i].size();
            shortest = i == 0 ? len : std::min(shortest, len);
            longest = std::max(longest, len);
        }
        element.minStart = runMin;
        element.maxStart = runMax;
        // An open upper bound enters the running maximum as "+" does.
        const int maxRepeat = element.maxRepeat < 0 ? 1000 : element.maxRepeat;
        runMin += element.minRepeat * static_cast<int>(shortest);
        runMax += maxRepeat * static_cast<int>(longest);
        return;
    }
    const RegexElement& first = element.subElements.front();
    const RegexElement& last = element.subElements.back();
    element.minStart = first.minStart;
    element.maxStart = first.maxStart;
    if (groupLength) {
        runMin += element.groupMinLength;
        runMax += element.groupMaxLength < 0 ? 1000 : element.groupMaxLength;
        return;
    }
    if (last.candidates.empty()) {
        runMin = last.minStart;
        runMax = last.maxStart;
    } else {
        runMin = last.minStart + last.minRepeat * last.candidateLength;
        runMax = last.maxStart + (last.maxRepeat < 0 ? 1000 : last.maxRepeat) * last.candidateLength;
    }
}

int SplitRegex(std::string text, int& runMin, int& runMax, std::vector<RegexElement>& out, int& leafCounter,
               int depth, bool* topLevelAlternation)
{
    // One token per round; depth counts the tokens of this level, as a
    // recursive reading of the rest would.
    size_t i = 0;
    for (; i < text.size(); ++depth) {
        RegexElement element;
        element.leafIndex = leafCounter;
        size_t end = tokenEndAt(text, i);
        element.tokenText = text.substr(i, end - i + 1);
        bool leaf = true;
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '[' && next == '(') {
            std::string body = text.substr(i + 2, end > i + 2 ? end - i - 2 : 0);
            if (!body.empty() && body.back() == ')')
                body.pop_back();
            element.candidates = numericList(body);
        } else if (c == '[' && next == '^') {
            std::vector<std::string> excluded = classCharacters(text.substr(i + 2, end > i + 2 ? end - i - 2 : 0));
            for (const char* p = kRegexAllCharacters; *p; ++p)
                if (std::find(excluded.begin(), excluded.end(), std::string(1, *p)) == excluded.end())
                    element.candidates.emplace_back(1, *p);
        } else if (c == '[') {
            element.candidates = classCharacters(text.substr(i + 1, end > i + 1 ? end - i - 1 : 0));
        } else if (c == '\\' && end == i + 1 && isEscapeClass(next)) {
            element.candidates = escapeClass(next);
        } else if (c == '\\' && end == i + 1) {
            element.candidates.emplace_back(1, next);  // an escaped punctuation mark stands for itself
        } else if (c == '(') {
            std::string body = text.substr(i + 1, end > i + 1 ? end - i - 1 : 0);
            if (text[end] != ')')
                body = text.substr(i + 1);
            if (body.find('|') != std::string::npos) {
                size_t start = 0;
                for (;;) {
                    size_t bar = body.find('|', start);
                    element.candidates.push_back(body.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                    if (bar == std::string::npos)
                        break;
                    start = bar + 1;
                }
            } else {
                SplitRegex(body, runMin, runMax, element.subElements, leafCounter, 9999);
                leaf = element.subElements.empty();
            }
        } else {
            element.candidates.emplace_back(1, c);
        }
        RegexElement previous = out.empty() ? RegexElement() : out.back();
        SplitQuantifierReg(text, element, end, runMin, runMax, previous);

        std::sort(element.candidates.begin(), element.candidates.end());
        element.candidates.erase(std::unique(element.candidates.begin(), element.candidates.end()),
                                 element.candidates.end());
        const bool bar = element.tokenText == "|";
        if (leaf && !bar)
            ++leafCounter;
        element.score = elementScore(element);
        element.candidateLength = element.candidates.empty() ? 0 : static_cast<int>(element.candidates[0].size());
        element.classFlags = flagsOf(element.candidates);
        if (bar) {
            if (depth < 9999 && topLevelAlternation)
                *topLevelAlternation = true;
        } else {
            out.push_back(std::move(element));
        }
        i = end + 1;
    }
    return 0;
}

std::vector<std::string> SplitTopLevelAlternatives(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = quantifierEndAt(text, tokenEndAt(text, i));
        if (text[i] == '|' && end == i) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        i = end + 1;
    }
    out.push_back(text.substr(start));
    return out;
}

}  // namespace veltrosan
