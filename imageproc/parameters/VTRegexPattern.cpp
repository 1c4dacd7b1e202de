/*
 * Compiles a pattern once with RE2 and answers match questions with it; a pattern that fails to
 * compile matches nothing instead of raising an error.
 */
#include "falvex/VTRegexPattern.h"

#include <re2/re2.h>

namespace veltrosan {

namespace {

RE2::Options patternOptions()
{
    RE2::Options options;
    options.set_log_errors(false);  // a template's bad pattern is the caller's to report
    return options;
}

}  // namespace

VTRegexPattern::VTRegexPattern(const std::string& pattern)
    : m_engine(std::make_unique<RE2>(pattern, patternOptions()))
{
    if (!m_engine->ok())
        m_error = m_engine->error();
}

// Defined here because destroying the unique_ptr needs the complete RE2 type.
VTRegexPattern::~VTRegexPattern() = default;
VTRegexPattern::VTRegexPattern(VTRegexPattern&& other) noexcept = default;
VTRegexPattern& VTRegexPattern::operator=(VTRegexPattern&& other) noexcept = default;

bool VTRegexPattern::IsValid() const
{
    // The null test covers a moved-from object, whose engine pointer is empty.
    return m_engine && m_engine->ok();
}

bool VTRegexPattern::MatchesWholeText(const std::string& text) const
{
    return IsValid() && RE2::FullMatch(text, *m_engine);
}

// A hit anywhere is enough: "b" is found in "abc", though MatchesWholeText refuses it.
bool VTRegexPattern::FindsIn(const std::string& text) const
{
    return IsValid() && RE2::PartialMatch(text, *m_engine);
}

bool VTRegexPattern::IsValidPattern(const std::string& pattern, std::string* error)
{
    VTRegexPattern compiled(pattern);
    if (error)
        *error = compiled.GetError();
    return compiled.IsValid();
}

}  // namespace veltrosan
