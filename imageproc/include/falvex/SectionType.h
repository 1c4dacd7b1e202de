#pragma once

namespace veltrosan {

// The sections a task runs through, in template order.
enum SectionType : int {
    ST_NULL = 0,
    ST_REGION_PREDETECTION = 1,
    ST_BARCODE_LOCALIZATION = 2,
    ST_BARCODE_DECODING = 3,
    ST_TEXT_LINE_LOCALIZATION = 4,
    ST_TEXT_LINE_RECOGNITION = 5,
    ST_DOCUMENT_DETECTION = 6,
    ST_DOCUMENT_NORMALIZATION = 7,
};

}  // namespace veltrosan
