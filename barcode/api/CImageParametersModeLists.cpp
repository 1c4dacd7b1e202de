#include <algorithm>

#include "api/CImageParameters.h"
#include "api/GenericModeLists.h"
#include "api/RunTimeParameterChecks.h"

// The generic mode forms of the run-time image parameters.
using namespace veltrosan;

namespace {

constexpr const char kNoGenericFormMessage[] = "Failed to set mode's argument.";

int refuseWithoutGenericForm(std::string& message)
{
    message = kNoGenericFormMessage;
    return EC_SET_MODE_ARGUMENT_ERROR;
}

template <typename Record>
bool holdsMode(const std::vector<Record>& records, int mode)
{
    return std::any_of(records.begin(), records.end(),
                       [mode](const Record& record) { return static_cast<int>(record.mode) == mode; });
}

}  // namespace

#define KJQ_GENERIC_MODE_LIST(Name, member)                                                        \
    int CImageParameters::set##Name(const std::vector<ModeStruct>& modes, std::string& message) \
    {                                                                                               \
        return kjqgeneric::FromGeneric(modes, member, message);                                     \
    }                                                                                               \
    std::vector<ModeStruct>& CImageParameters::get##Name(int)                                       \
    {                                                                                               \
        kjqgeneric::ToGeneric(member, m_scratchModes);                                              \
        return m_scratchModes;                                                                      \
    }

KJQ_GENERIC_MODE_LIST(BarcodeComplementModes, m_complementModes)
KJQ_GENERIC_MODE_LIST(TextResultOrderModes, m_textResultOrderModes)
KJQ_GENERIC_MODE_LIST(GrayscaleTransformationModes, m_grayscaleTransformationModes)
KJQ_GENERIC_MODE_LIST(DeblurModes, m_deblurModes)
KJQ_GENERIC_MODE_LIST(TextureDetectionModes, m_textureDetectionModes)
KJQ_GENERIC_MODE_LIST(BarcodeColourModes, m_colourModes)
KJQ_GENERIC_MODE_LIST(ColourConversionModes, m_colourConversionModes)
KJQ_GENERIC_MODE_LIST(ScaleUpModes, m_scaleUpModes)
KJQ_GENERIC_MODE_LIST(DeformationResistingModes, m_deformationResistingModes)
KJQ_GENERIC_MODE_LIST(ColourClusteringModes, m_colourClusteringModes)
KJQ_GENERIC_MODE_LIST(AccompanyingTextRecognitionModes, m_accompanyingTextModes)
KJQ_GENERIC_MODE_LIST(RegionPredetectionModes, m_regionPredetectionModes)

#undef KJQ_GENERIC_MODE_LIST

int CImageParameters::setLocalizationModes(const std::vector<ModeStruct>& modes, std::string& message)
{
    const int code = kjqgeneric::FromGeneric(modes, m_localizationModes, message);
    if (code != 0)
        return code;
    const bool marks = holdsMode(m_localizationModes, LM_STATISTICS_MARKS);
    const bool postal = holdsMode(m_localizationModes, LM_STATISTICS_POSTAL_CODE);
    if (marks && postal)
        return 6;
    if (marks)
        return 4;
    return postal ? 5 : 0;
}

std::vector<ModeStruct>& CImageParameters::getLocalizationModes(int)
{
    kjqgeneric::ToGeneric(m_localizationModes, m_scratchModes);
    return m_scratchModes;
}

int CImageParameters::setDPMCodeReadingModes(const std::vector<ModeStruct>& modes, std::string& message)
{
    const int code = kjqgeneric::FromGeneric(modes, m_dpmCodeReadingModes, message);
    if (code != 0)
        return code;
    return holdsMode(m_dpmCodeReadingModes, DPMCRM_GENERAL) ? 7 : 0;
}

std::vector<ModeStruct>& CImageParameters::getDPMCodeReadingModes(int)
{
    kjqgeneric::ToGeneric(m_dpmCodeReadingModes, m_scratchModes);
    return m_scratchModes;
}

int CImageParameters::setIntermediateResultSavingMode(const ModeStruct& mode, std::string& message)
{
    IntermediateResultSavingModeStruct saving = m_savingMode;
    saving.mode = mode.mode;
    if (IntermediateResultSavingModeStruct::KeepsFolder(mode.mode)) {
        const std::string& folder = mode.textArguments[0];
        if (folder.size() > IntermediateResultSavingModeStruct::kMaxFolderPathLength) {
            message = "->FolderPath";
            return kjqgeneric::kInvalidValueCode;
        }
        const int size = mode.intArguments[1];
        if (size != ModeStruct::kUnsetValue && size < 0) {
            message = "->RecordsetSizeOfLatestImages";
            return kjqgeneric::kInvalidValueCode;
        }
        saving.folderPath = folder;
        saving.recordsetSizeOfLatestImages = size == ModeStruct::kUnsetValue ? 0 : size;
    }
    m_savingMode = saving;
    return 0;
}

ModeStruct& CImageParameters::getIntermediateResultSavingMode(int)
{
    ModeStruct& out = resetScratchMode();
    out.mode = m_savingMode.mode;
    if (IntermediateResultSavingModeStruct::KeepsFolder(out.mode)) {
        out.textArguments[0] = m_savingMode.folderPath;
        out.intArguments[1] = m_savingMode.recordsetSizeOfLatestImages;
    }
    return out;
}

int CImageParameters::setBinarizationModes(const std::vector<ModeStruct>&, std::string& message)
{
    return refuseWithoutGenericForm(message);
}

int CImageParameters::setImagePreprocessingModes(const std::vector<ModeStruct>&, std::string& message)
{
    return refuseWithoutGenericForm(message);
}

int CImageParameters::setTextFilterModes(const std::vector<ModeStruct>&, std::string& message)
{
    return refuseWithoutGenericForm(message);
}

int CImageParameters::setTextAssistedCorrectionMode(const ModeStruct&, std::string& message)
{
    return refuseWithoutGenericForm(message);
}

int CImageParameters::setPDFReadingMode(const ModeStruct&, std::string& message)
{
    return refuseWithoutGenericForm(message);
}

std::vector<ModeStruct>& CImageParameters::getBinarizationModes(int)
{
    return emptyScratchModes();
}

std::vector<ModeStruct>& CImageParameters::getImagePreprocessingModes(int)
{
    return emptyScratchModes();
}

std::vector<ModeStruct>& CImageParameters::getTextFilterModes(int)
{
    return emptyScratchModes();
}

ModeStruct& CImageParameters::getTextAssistedCorrectionMode(int)
{
    return resetScratchMode();
}

ModeStruct& CImageParameters::getPDFReadingMode(int)
{
    return resetScratchMode();
}

std::vector<ModeStruct>& CImageParameters::emptyScratchModes()
{
    m_scratchModes.clear();
    return m_scratchModes;
}

ModeStruct& CImageParameters::resetScratchMode()
{
    m_scratchMode = ModeStruct();
    return m_scratchMode;
}
