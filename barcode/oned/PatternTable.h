#pragma once

namespace veltrosan {
namespace kjq {

// A symbology's character table as its fragment decoder hands it out (a copy
// of the record; the arrays are the decoder's static tables).
struct PatternTable {
    const int* patterns = nullptr;  // patternCount x elementCount module widths
    int patternCount = 0;
    int elementCount = 0;  // writable: the DataBar decoders vary it per character type
    int tableFormat = 0;
    const int* keyFeature = nullptr;
    const int* posHash = nullptr;
    const int* hash = nullptr;
    const int* hexHash = nullptr;
};

}  // namespace kjq
}  // namespace veltrosan
