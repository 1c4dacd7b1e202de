#include <fnmatch.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "sources/FilePatternMatch.h"

using veltrosan::utility::MatchFilePattern;

namespace {

struct PatternCase {
    const char* pattern;
    const char* path;
    bool matches;
};

TEST(FilePatternMatch, Rules)
{
    const PatternCase cases[] = {
        {"*.JPG", "x/a.jpg", true},
        {"*.png", "x/b.PNG", true},
        {"*.png", "x/c.bmp", false},
        {"a*.jpg", "x/a.jpg", false},  // the whole path is matched, directory included
        {"x/a.jpg", "x/a.jpg", true},
        {"x/a.jp", "x/a.jpg", false},
        {"x/a.jpgg", "x/a.jpg", false},
        {"*", "", true},
        {"**", "x", true},
        {"?", "", false},
        {"x?a.jpg", "x/a.jpg", true},
        {"*a*b", "xaxb", true},
        {"*a*b", "xaxbx", false},
        {"*[0-9].png", "x/img7.png", true},
        {"*[0-9].png", "x/imgA.png", false},
        {"*[!0-9].png", "x/img7.png", false},
        {"*[!0-9].png", "x/imgA.png", true},
        {"*[^0-9].png", "x/imgA.png", true},
        {"*[._].png", "x/img_.png", false},  // only letters and digits form a class
        {"*[._].png", "x/img..png", false},
        {"*[a-f]", "x/e", true},
        {"*[a-f]", "x/g", false},
        {"*[a-c-f]", "x/e", true},
        {"*[a-c-f]", "x/g", false},
        {"*[ab]", "x/b", true},
        {"*[ab]", "x/c", false},
        {"*[A-F]", "x/d", true},     // class letters lower-cased
        {"*[a-f]", "x/D", true},     // path letters lower-cased
        {"*[]", "x/a", false},       // empty class: nothing
        {"*[!]", "x/a", true},       // inverted empty class: anything
        {"*[a--c]", "x/b", false},   // doubled dash
        {"*[-b]", "x/b", false},     // a dash with no low end drops its high end
        {"*[-bc]", "x/c", true},
        {"*[a-f", "x/a", false},     // unterminated class
        {"x/[0-9]*.png", "x/7a.png", true},
        {"*/[0-9]*", "x/a/7", true},  // "*" crosses "/"
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(MatchFilePattern(c.path, c.pattern), c.matches) << c.pattern << " on " << c.path;
}

// On patterns of "*", "?" and plain characters the matcher agrees with
// fnmatch without FNM_PATHNAME (so "*" crosses "/"), letters without case.
TEST(FilePatternMatch, AgreesWithFnmatch)
{
    const char alphabet[] = {'a', 'b', 'A', '.', '/', '*', '?'};
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> pick(0, sizeof(alphabet) - 1);
    std::uniform_int_distribution<int> length(0, 7);
    int disagreements = 0;
    for (int i = 0; i < 10000; ++i) {
        std::string pattern;
        std::string path;
        for (int n = length(random); n > 0; --n)
            pattern += alphabet[pick(random)];
        for (int n = length(random); n > 0; --n)
            path += alphabet[pick(random)];
        const bool expected = fnmatch(pattern.c_str(), path.c_str(), FNM_CASEFOLD) == 0;
        if (MatchFilePattern(path, pattern) != expected && ++disagreements < 10)
            ADD_FAILURE() << "pattern '" << pattern << "' path '" << path << "' fnmatch " << expected;
    }
    EXPECT_EQ(disagreements, 0);
}

}  // namespace
