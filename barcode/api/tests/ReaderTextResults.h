#pragma once

// The text results of a reader's last decode, copied out at construction
// and released at the end of the scope.
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// The texts of the results of one format read from page with the template
// named templateName in the settings file templates; a failure is recorded
// when loading or decoding fails.
inline std::vector<std::string> ReadFormatTexts(const std::string& templates, const std::string& page,
                                                const char* templateName, veltrosan::kjq::ALGBarcodeFormat wanted)
{
    std::vector<std::string> texts;
    veltrosan::kjq::BarcodeReaderInner reader;
    EXPECT_EQ(0, reader.LoadSettingsFromFile(templates.c_str(), 0, nullptr, 0));
    EXPECT_EQ(0, reader.DecodeFile(page.c_str(), templateName));
    ReaderTextResults results(reader);
    EXPECT_EQ(0, results.code);
    for (int i = 0; i < results.Count(); ++i) {
        // Packed fields are copied out: gtest binds its arguments by reference.
        const veltrosan::kjq::ALGBarcodeFormat format = results[i].format;
        if (format == wanted)
            texts.push_back(results[i].text != nullptr ? results[i].text : "");
    }
    return texts;
}

}  // namespace readertest
