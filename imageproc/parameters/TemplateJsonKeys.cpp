#include "falvex/TemplateJsonKeys.h"

using namespace veltrosan;

const char* const PARAEXPORT_sVTTemplateJsonKeys[] = {"LumivexTemplates",
                                                      "ImageSourceOptions",
                                                      "SemanticProcessingOptions",
                                                      "TargetROIDefOptions",
                                                      "LabelRecognizerTaskSettingOptions",
                                                      "BarcodeReaderTaskSettingOptions",
                                                      "DocumentNormalizerTaskSettingOptions",
                                                      "CodeParserTaskSettingOptions",
                                                      "ImageParameterOptions",
                                                      "TextLineSpecificationOptions",
                                                      "BarcodeFormatSpecificationOptions",
                                                      "CharacterModelOptions",
                                                      "GlobalParameter"};
const int PARAEXPORT_iVTTemplateJsonKeys[] = {
    TJK_LUMIVEX_TEMPLATES,
    TJK_IMAGE_SOURCE_OPTIONS,
    TJK_SEMANTIC_PROCESSING_OPTIONS,
    TJK_TARGET_ROI_DEF_OPTIONS,
    TJK_LABEL_RECOGNIZER_TASK_SETTING_OPTIONS,
    TJK_BARCODE_READER_TASK_SETTING_OPTIONS,
    TJK_DOCUMENT_NORMALIZER_TASK_SETTING_OPTIONS,
    TJK_CODE_PARSER_TASK_SETTING_OPTIONS,
    TJK_IMAGE_PARAMETER_OPTIONS,
    TJK_TEXT_LINE_SPECIFICATION_OPTIONS,
    TJK_BARCODE_FORMAT_SPECIFICATION_OPTIONS,
    TJK_CHARACTER_MODEL_OPTIONS,
    TJK_GLOBAL_PARAMETER,
};
const int PARAEXPORT_TEMPLATE_JSON_KEY_COUNT = 13;
