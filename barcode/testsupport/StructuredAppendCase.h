#pragma once

#include <string>

#include <gtest/gtest.h>

#include "twod/common/DecoderResult.h"

namespace symboltools {

// A zint symbol of a structured-append test and what its decoding gives:
// the text without the series header, the place in the series (index -1
// when the symbol stands alone) and the symbology identifier.
struct StructuredAppendCase {
    std::string options;
    std::string data;
    std::string text;
    int index;
    int count;
    std::string id;
    std::string identifier;
};

inline void ExpectStructuredAppend(const zxing::DecoderResult* result, const StructuredAppendCase& c)
{
    ASSERT_TRUE(result) << c.options;
    EXPECT_EQ(result->getText(), c.text) << c.options;
    const zxing::StructuredAppend& info = result->getStructuredAppendInfo();
    EXPECT_EQ(info.index, c.index) << c.options;
    EXPECT_EQ(info.count, c.count) << c.options;
    EXPECT_EQ(info.id, c.id) << c.options;
    EXPECT_EQ(result->getSymbologyIdentifier(), c.identifier) << c.options;
}

}  // namespace symboltools
