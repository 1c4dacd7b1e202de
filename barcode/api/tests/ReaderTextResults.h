#pragma once

// The text results of a reader's last decode, copied out at construction
// and released at the end of the scope.
#include "api/BarcodeReaderInner.h"

namespace readertest {

using veltrosan::kjq::tagTextResult;
using veltrosan::kjq::tagTextResultArray;

struct ReaderTextResults {
    explicit ReaderTextResults(const veltrosan::kjq::BarcodeReaderInner& reader)
    {
        code = reader.GetAllTextResults(&array);
    }
    ~ReaderTextResults() { veltrosan::kjq::BarcodeReaderInner::FreeTextResults(&array); }
    ReaderTextResults(const ReaderTextResults&) = delete;
    ReaderTextResults& operator=(const ReaderTextResults&) = delete;
    int Count() const { return array ? array->count : 0; }
    const tagTextResult& operator[](int i) const { return *array->records[i]; }
    int code = 0;
    tagTextResultArray* array = nullptr;
};

}  // namespace readertest
