#pragma once

#include "ostrune/VTExport.h"

namespace veltrosan {

// Top-level keys of a template; the product libraries take their section
// keys from the exported tables.
enum VT_TemplateJsonKey : int {
    TJK_LUMIVEX_TEMPLATES = 0,
    TJK_IMAGE_SOURCE_OPTIONS = 1,
    TJK_SEMANTIC_PROCESSING_OPTIONS = 2,
    TJK_TARGET_ROI_DEF_OPTIONS = 3,
    TJK_LABEL_RECOGNIZER_TASK_SETTING_OPTIONS = 4,
    TJK_BARCODE_READER_TASK_SETTING_OPTIONS = 5,
    TJK_DOCUMENT_NORMALIZER_TASK_SETTING_OPTIONS = 6,
    TJK_CODE_PARSER_TASK_SETTING_OPTIONS = 7,
    TJK_IMAGE_PARAMETER_OPTIONS = 8,
    TJK_TEXT_LINE_SPECIFICATION_OPTIONS = 9,
    TJK_BARCODE_FORMAT_SPECIFICATION_OPTIONS = 10,
    TJK_CHARACTER_MODEL_OPTIONS = 11,
    TJK_GLOBAL_PARAMETER = 12,
};

}  // namespace veltrosan

// The 13 key names and their VT_TemplateJsonKey values, in table order.
VT_EXTERN_C VT_API const char* const PARAEXPORT_sVTTemplateJsonKeys[];
VT_EXTERN_C VT_API const int PARAEXPORT_iVTTemplateJsonKeys[];
VT_EXTERN_C VT_API const int PARAEXPORT_TEMPLATE_JSON_KEY_COUNT;
