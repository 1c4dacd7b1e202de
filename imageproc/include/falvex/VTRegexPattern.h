#pragma once

#include <memory>
#include <string>

#include "ostrune/VTExport.h"

namespace re2 {
class RE2;
}

namespace veltrosan {

// A template's regular expression, applied to decoded or recognised text.
// Matching takes time linear in the text and no stack that grows with it,
// so outside text cannot stall or crash a task. The syntax is RE2's: the
// common ECMAScript forms, without back-references or look-around. Text is
// read as UTF-8.
class VT_API VTRegexPattern {
public:
    explicit VTRegexPattern(const std::string& pattern);
    ~VTRegexPattern();
    VTRegexPattern(VTRegexPattern&& other) noexcept;
    VTRegexPattern& operator=(VTRegexPattern&& other) noexcept;
    VTRegexPattern(const VTRegexPattern&) = delete;
    VTRegexPattern& operator=(const VTRegexPattern&) = delete;

    // False for a pattern the engine cannot compile; such a pattern matches
    // nothing.
    bool IsValid() const;
    // Why the pattern did not compile; empty when it did.
    const std::string& GetError() const { return m_error; }

    // Whether the whole text matches.
    bool MatchesWholeText(const std::string& text) const;
    // Whether some part of the text matches.
    bool FindsIn(const std::string& text) const;

    // Compiles pattern once to see whether it is usable; error (when given)
    // receives the reason when it is not.
    static bool IsValidPattern(const std::string& pattern, std::string* error = nullptr);

private:
    std::unique_ptr<re2::RE2> m_engine;
    std::string m_error;
};

}  // namespace veltrosan
