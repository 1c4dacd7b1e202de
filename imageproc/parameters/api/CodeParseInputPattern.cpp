#include "CodeParseInputPattern.h"

#include <map>
#include <memory>
#include <mutex>

// GCC 12 reports a false maybe-uninitialized inside libstdc++'s regex
// automaton when optimising with sanitizers on.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

namespace veltrosan {
namespace fkw {

namespace {

// Templates hold few patterns; the bound only keeps odd callers from
// growing the cache without end.
constexpr std::size_t kMaxCachedPatterns = 256;

// Null for a pattern that does not compile.
std::shared_ptr<const std::regex> compiled(const std::string& pattern)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const std::regex>> cache;
    std::lock_guard<std::mutex> hold(mutex);
    auto found = cache.find(pattern);
    if (found != cache.end())
        return found->second;
    std::shared_ptr<const std::regex> expression;
    try {
        expression = std::make_shared<const std::regex>(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        expression = nullptr;
    }
    if (cache.size() >= kMaxCachedPatterns)
        cache.clear();
    cache.emplace(pattern, expression);
    return expression;
}

}  // namespace

bool MatchesWholeText(const std::string& pattern, const std::string& text)
{
    if (text.size() > kMaxPatternTextLength)
        return false;
    std::shared_ptr<const std::regex> expression = compiled(pattern);
    if (!expression)
        return false;
    try {
        return std::regex_match(text, *expression);
    } catch (const std::regex_error&) {
        return false;
    }
}

}  // namespace fkw
}  // namespace veltrosan
