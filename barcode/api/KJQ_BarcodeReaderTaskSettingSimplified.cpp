// The exchange of a barcode task setting with the fixed simplified-settings
// record: the most used settings, without mode arguments or library texts.
#include <algorithm>
#include <climits>
#include <cstring>

#include "api/BarcodeModeTables.h"
#include "api/KJQ_BarcodeReaderTaskSetting.h"
#include "falvex/ModeValueChecks.h"
#include "falvex/VTRegexPattern.h"
#include "falvex/SimplifiedLumivexSettings.h"
#include "ostrune/QVLParameterBase.h"

namespace veltrosan {

namespace {

constexpr int kPatternBytes = sizeof(SimplifiedBarcodeReaderSettings::barcodeTextRegExPattern);

template <typename List, std::size_t N>
void writeModes(const List& list, int (&slots)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        slots[i] = i < list.size() ? static_cast<int>(list[i].GetMode()) : 0;
}

template <typename Mode, std::size_t N>
std::vector<Mode> typedModes(const int (&slots)[N])
{
    std::vector<Mode> modes(N);
    std::transform(slots, slots + N, modes.begin(), [](int value) { return static_cast<Mode>(value); });
    return modes;
}

}  // namespace

int KJQ_BarcodeReaderTaskSetting::GetSimplifiedSettings(void* record)
{
    if (!record)
        return EC_NULL_POINTER;
    auto& settings = *static_cast<SimplifiedBarcodeReaderSettings*>(record);
    settings.barcodeFormatIds = m_formats.formats;
    settings.expectedBarcodesCount = m_expectedBarcodesCount;
    VTRef<VT_ImageParameter> image = getImageParaForSimplifiedSetting();
    if (!image)
        return EC_COMPLEX_TEMPLATE;
    writeModes(image->GetGrayscaleEnhancementModes(), settings.grayscaleEnhancementModes);
    writeModes(image->GetGrayscaleTransformationModes(), settings.grayscaleTransformationModes);
    writeModes(m_localizationModes, settings.localizationModes);
    writeModes(m_deblurModes, settings.deblurModes);
    settings.maxThreadsInOneTask = m_maxThreadsInOneTask;

    std::memset(settings.barcodeTextRegExPattern, 0, kPatternBytes);
    settings.minResultConfidence = KJQ_BarcodeFormatSpecification::kDefaultMinResultConfidence;
    settings.minBarcodeTextLength = 0;
    const std::vector<KJQ_BarcodeFormatSpecification*>& specifications = GetBarcodeFormatSpecificationArray();
    if (!specifications.empty()) {
        const KJQ_BarcodeFormatSpecification& first = *specifications.front();
        settings.minResultConfidence = first.GetMinResultConfidence();
        if (!first.GetBarcodeTextLengthRangeArray().empty())
            settings.minBarcodeTextLength = first.GetBarcodeTextLengthRangeArray().front().GetMinValue();
        // One byte stays zero so the field always reads as a whole text.
        const std::string& pattern = first.GetBarcodeTextRegExPattern();
        std::memcpy(settings.barcodeTextRegExPattern, pattern.data(),
                    std::min<std::size_t>(pattern.size(), kPatternBytes - 1));
    }
    settings.scaleDownThreshold = image->GetScaleDownThreshold();
    return EC_OK;
}

int KJQ_BarcodeReaderTaskSetting::UpdateSettings(void* record, char* errorMessage, int errorMessageLength)
{
    if (!record) {
        QVLParameterBase::CopyStringToBuffer(std::string("SimplifiedBarcodeReaderSettings ") +
                                                 OQ_GetErrorString(EC_NULL_POINTER),
                                             errorMessage, errorMessageLength);
        return EC_NULL_POINTER;
    }
    const auto& settings = *static_cast<const SimplifiedBarcodeReaderSettings*>(record);

    // Everything is checked before anything changes: a refused record leaves
    // the setting, its image parameter and its specifications as they were.
    int checked = 0;
    std::string text = "SimplifiedBarcodeReaderSettings::expectedBarcodesCount ";
    int code = readIntFromSimplifiedSettings(settings.expectedBarcodesCount, checked, m_expectedCountBounds, text,
                                             errorMessage, errorMessageLength);
    if (code != EC_OK)
        return code;
    VTRef<VT_ImageParameter> image = getImageParaForSimplifiedSetting();
    if (!image)
        return EC_COMPLEX_TEMPLATE;
    code = checkModes(settings, errorMessage, errorMessageLength);
    if (code != EC_OK)
        return code;
    text = "SimplifiedBarcodeReaderSettings::maxThreadsInOneTask ";
    code = readIntFromSimplifiedSettings(settings.maxThreadsInOneTask, checked, {m_threadLowerBound, m_threadUpperBound},
                                         text, errorMessage, errorMessageLength);
    if (code != EC_OK)
        return code;
    // The record's pattern field need not hold a zero.
    const char* field = settings.barcodeTextRegExPattern;
    const std::string pattern(field, strnlen(field, kPatternBytes));
    std::string patternError;
    if (!pattern.empty() && !VTRegexPattern::IsValidPattern(pattern, &patternError)) {
        QVLParameterBase::CopyStringToBuffer("SimplifiedBarcodeReaderSettings::barcodeTextRegExPattern " + patternError,
                                             errorMessage, errorMessageLength);
        return EC_PARAMETER_VALUE_INVALID;
    }
    const std::vector<KJQ_BarcodeFormatSpecification*>& specifications = GetBarcodeFormatSpecificationArray();
    for (const KJQ_BarcodeFormatSpecification* specification : specifications) {
        if (!specification->AcceptsMinResultConfidence(settings.minResultConfidence) ||
            !specification->AcceptsMinBarcodeTextLength(settings.minBarcodeTextLength))
            return EC_PARAMETER_VALUE_INVALID;
    }
    if (!image->AcceptsScaleDownThreshold(settings.scaleDownThreshold))
        return EC_PARAMETER_VALUE_INVALID;

    m_formats.formats = settings.barcodeFormatIds;
    m_expectedBarcodesCount = settings.expectedBarcodesCount;
    readModesFromSimplifiedSettings(typedModes<GrayscaleEnhancementMode>(settings.grayscaleEnhancementModes).data(), 8,
                                    GEM_SKIP, image->GetGrayscaleEnhancementModes());
    readModesFromSimplifiedSettings(
        typedModes<GrayscaleTransformationMode>(settings.grayscaleTransformationModes).data(), 8, GTM_SKIP,
        image->GetGrayscaleTransformationModes());
    readModesFromSimplifiedSettings(typedModes<LocalizationMode>(settings.localizationModes).data(), 8, LM_SKIP,
                                    m_localizationModes);
    readModesFromSimplifiedSettings(typedModes<DeblurMode>(settings.deblurModes).data(), 10, DM_SKIP, m_deblurModes);
    m_maxThreadsInOneTask = settings.maxThreadsInOneTask;
    for (KJQ_BarcodeFormatSpecification* specification : specifications) {
        specification->SetMinResultConfidence(settings.minResultConfidence);
        specification->SetMinBarcodeTextLength(settings.minBarcodeTextLength);
        specification->SetBarcodeTextRegExPattern(pattern.c_str());
    }
    return image->SetScaleDownThreshold(settings.scaleDownThreshold);
}

int KJQ_BarcodeReaderTaskSetting::checkModes(const SimplifiedBarcodeReaderSettings& settings, char* errorMessage,
                                             int errorMessageLength)
{
    // A value no mode table names would make a setting that cannot be
    // written back as a template.
    auto refuse = [&](const char* field) {
        QVLParameterBase::CopyStringToBuffer(std::string("SimplifiedBarcodeReaderSettings::") + field + " " +
                                                 OQ_GetErrorString(EC_PARAMETER_VALUE_INVALID),
                                             errorMessage, errorMessageLength);
        return EC_PARAMETER_VALUE_INVALID;
    };
    for (int value : settings.localizationModes) {
        if (value != 0 && !kjqtables::FindName(kjqtables::kLocalizationModes, value))
            return refuse("localizationModes");
    }
    for (int value : settings.deblurModes) {
        if (value != 0 && !kjqtables::FindName(kjqtables::kDeblurModes, value))
            return refuse("deblurModes");
    }
    for (int value : settings.grayscaleEnhancementModes) {
        if (value != 0 && !IsGrayscaleEnhancementModeValue(value))
            return refuse("grayscaleEnhancementModes");
    }
    for (int value : settings.grayscaleTransformationModes) {
        if (value != 0 && !IsGrayscaleTransformationModeValue(value))
            return refuse("grayscaleTransformationModes");
    }
    return EC_OK;
}

}  // namespace veltrosan
