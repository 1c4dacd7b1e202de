#pragma once

#include <string>
#include <vector>

namespace veltrosan {

// One parsed element of a recognition pattern. Offsets count characters
// from the start of the text the pattern covers.
struct RegexElement {
    std::string text;            // tokenText followed by quantifierText
    std::string tokenText;       // the atom as written
    std::string quantifierText;  // empty without a quantifier
    // Single characters, whole alternatives or decimal strings, unique and
    // in byte order; empty for a group without alternatives.
    std::vector<std::string> candidates;
    std::vector<RegexElement> subElements;  // content of a group without alternatives
    int minStart = 0;
    int maxStart = 0;
    int minRepeat = -1;
    int maxRepeat = -1;
    int groupMinLength = -1;  // the {(m,n)} notation of a group
    int groupMaxLength = -1;
    int candidateLength = 0;  // characters one repetition covers
    int leafIndex = 0;
    int score = 0;
    int classFlags = 0;  // 1 digit, 2 upper-case, 4 lower-case, 8 other
    int leftRun = -1;    // class-change anchors only
    int rightRun = -1;
};

// The universe of a negated class.
extern const char kRegexAllCharacters[];
// Separators counted among fixed characters.
extern const char kRegexLocalizationNotConsistChars[];

}  // namespace veltrosan
