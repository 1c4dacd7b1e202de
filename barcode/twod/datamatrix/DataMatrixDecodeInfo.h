#pragma once

#include "ostrune/VTObjectBase.h"

namespace zxing {

// Partial DataMatrix decoding state that a result or a zone keeps for a
// later attempt on the same symbol. The decode attempts that keep state
// define what it holds; the decoding core only passes it on.
class DataMatrixDecodeInfo : public veltrosan::VTObjectBase {
public:
    ~DataMatrixDecodeInfo() override = default;
};

}  // namespace zxing
