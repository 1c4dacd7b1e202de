#include <cstring>

#include "strigon/BarcodeDetails.h"

namespace veltrosan {
namespace kjq {

namespace {

// A fresh copy of a positive-length source slot; the slot's old array goes.
// A source of length 0 or less leaves the target slot untouched.
void copySlot(unsigned char*& target, int& targetLength, const unsigned char* source, int sourceLength)
{
    targetLength = sourceLength;
    if (sourceLength <= 0)
        return;
    delete[] target;
    target = new unsigned char[static_cast<std::size_t>(sourceLength)]();
    if (source)
        std::memcpy(target, source, static_cast<std::size_t>(sourceLength));
}

}  // namespace

COneDCodeDetails::COneDCodeDetails(const COneDCodeDetails& other) : CBarcodeDetails(other)
{
    *this = other;
}

COneDCodeDetails& COneDCodeDetails::operator=(const COneDCodeDetails& other)
{
    if (this == &other)
        return *this;
    copySlot(startCharsBytes, startCharsBytesLength, other.startCharsBytes, other.startCharsBytesLength);
    copySlot(stopCharsBytes, stopCharsBytesLength, other.stopCharsBytes, other.stopCharsBytesLength);
    copySlot(checkDigitBytes, checkDigitBytesLength, other.checkDigitBytes, other.checkDigitBytesLength);
    for (int k = 0; k < 2; ++k) {
        startPatternRange[k] = other.startPatternRange[k];
        middlePatternRange[k] = other.middlePatternRange[k];
        endPatternRange[k] = other.endPatternRange[k];
    }
    return *this;
}

COneDCodeDetails::~COneDCodeDetails()
{
    delete[] startCharsBytes;
    delete[] stopCharsBytes;
    delete[] checkDigitBytes;
}

}  // namespace kjq
}  // namespace veltrosan
