#pragma once

#include <string>

namespace zxing {

// Where a symbol stands in a structured-append series, in one form for every
// symbology: index counts from 0, count is the number of symbols (0 when the
// symbol does not tell), id names the series (the QR parity byte and the
// DataMatrix file id in decimal, the Macro PDF417 file id and the Aztec
// message id as given; empty when there is none).
struct StructuredAppend {
    int index = -1;
    int count = -1;
    std::string id;

    bool isPresent() const { return index >= 0; }
};

}  // namespace zxing
