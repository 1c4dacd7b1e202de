#pragma once

#include <vector>

namespace veltrosan {

// One recognised character: candidates best first (the rank of a candidate
// is its index) with one score each; a certain character scores 100.
struct RecognitionCharResult {
    std::vector<char> characters;
    std::vector<int> scores;
};

// A recognised line in reading order.
struct RecognitionResult {
    std::vector<RecognitionCharResult> chars;
    int tag = 0;  // the caller's; copied, never read by the matcher
};

}  // namespace veltrosan
