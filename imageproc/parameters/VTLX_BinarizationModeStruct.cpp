#include "falvex/VTLX_BinarizationModeStruct.h"

#include "falvex/ModeArgumentKeys.h"
#include "parameters/ModeNameTables.h"
#include "falvex/ModeTextForm.h"

namespace veltrosan {

using namespace modetables;

VTLX_BinarizationModeStruct::VTLX_BinarizationModeStruct(BinarizationMode mode, int blockSizeX, int blockSizeY,
                                                         int enableFillBinaryVacancy,
                                                         int grayscaleEnhancementModesIndex, int thresholdCompensation,
                                                         int binarizationThreshold,
                                                         VTLX_EnumMorphOperation morphOperation,
                                                         VTLX_EnumMorphShape morphShape, int morphOperationKernelSizeX,
                                                         int morphOperationKernelSizeY)
    : mode(mode),
      blockSizeX(blockSizeX),
      blockSizeY(blockSizeY),
      enableFillBinaryVacancy(enableFillBinaryVacancy),
      grayscaleEnhancementModesIndex(grayscaleEnhancementModesIndex),
      thresholdCompensation(thresholdCompensation),
      binarizationThreshold(binarizationThreshold),
      morphOperation(morphOperation),
      morphShape(morphShape),
      morphOperationKernelSizeX(morphOperationKernelSizeX),
      morphOperationKernelSizeY(morphOperationKernelSizeY)
{
}

void VTLX_BinarizationModeStruct::init()
{
    VT_ParameterFieldBase::init();
    InitEnumMemberReader("Mode", &mode, sVTBinarizationModes, iVTBinarizationModes, VT_BINARIZATIONMODE_KEY_COUNT);
    InitEnumMemberReader("MorphOperation", &morphOperation, PARAEXPORT_sVTMorphOperations,
                         PARAEXPORT_iVTMorphOperations, PARAEXPORT_MORPH_OPERATION_COUNT);
    InitEnumMemberReader("MorphShape", &morphShape, sVTMorphShapes, iVTMorphShapes, VT_MORPHSHAPE_KEY_COUNT);
    static const std::vector<std::string> keys = {"BlockSizeX",
                                                  "BlockSizeY",
                                                  "EnableFillBinaryVacancy",
                                                  "GrayscaleEnhancementModesIndex",
                                                  "ThresholdCompensation",
                                                  "BinarizationThreshold",
                                                  "MorphOperationKernelSizeX",
                                                  "MorphOperationKernelSizeY"};
    static const std::vector<int> minimums = {0, 0, 0, -1, -255, -1, -1, -1};
    static const std::vector<int> maximums = {1000, 1000, 1, 2147483647, 255, 255, 1000, 1000};
    InitIntMembers(keys,
                   {&blockSizeX, &blockSizeY, &enableFillBinaryVacancy, &grayscaleEnhancementModesIndex,
                    &thresholdCompensation, &binarizationThreshold, &morphOperationKernelSizeX,
                    &morphOperationKernelSizeY},
                   minimums, maximums);
}

Json::Value VTLX_BinarizationModeStruct::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Mode"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(mode, sVTBinarizationModes, VT_BINARIZATIONMODE_KEY_COUNT,
                                                            iVTBinarizationModes);
    out["MorphOperation"] = VT_CommonFunc::ConvertEnumToJsonValue<int>(
        morphOperation, PARAEXPORT_sVTMorphOperations, PARAEXPORT_MORPH_OPERATION_COUNT, PARAEXPORT_iVTMorphOperations);
    out["MorphShape"] =
        VT_CommonFunc::ConvertEnumToJsonValue<int>(morphShape, sVTMorphShapes, VT_MORPHSHAPE_KEY_COUNT, iVTMorphShapes);
    out["BlockSizeX"] = blockSizeX;
    out["BlockSizeY"] = blockSizeY;
    out["EnableFillBinaryVacancy"] = enableFillBinaryVacancy;
    out["GrayscaleEnhancementModesIndex"] = grayscaleEnhancementModesIndex;
    out["ThresholdCompensation"] = thresholdCompensation;
    out["BinarizationThreshold"] = binarizationThreshold;
    out["MorphOperationKernelSizeX"] = morphOperationKernelSizeX;
    out["MorphOperationKernelSizeY"] = morphOperationKernelSizeY;
    return out;
}

std::string VTLX_BinarizationModeStruct::ToString() const
{
    static const modetext::Label labels[] = {{BM_SKIP, "[BM_SKIP]"},
                                             {BM_AUTO, "[BM_AUTO]"},
                                             {BM_LOCAL_BLOCK, "[BM_LOCAL_BLOCK]"},
                                             {BM_THRESHOLD, "[BM_THRESHOLD]"},
                                             {BM_REV, "[BM_REV]"}};
    std::string out;
    modetext::AppendLabel(out, mode, labels, 5);
    modetext::AppendInt(out, blockSizeX);
    modetext::AppendInt(out, blockSizeY);
    modetext::AppendInt(out, enableFillBinaryVacancy);
    modetext::AppendInt(out, grayscaleEnhancementModesIndex);
    modetext::AppendInt(out, thresholdCompensation);
    modetext::AppendInt(out, binarizationThreshold);
    modetext::AppendInt(out, morphOperation);
    modetext::AppendInt(out, morphShape);
    modetext::AppendInt(out, morphOperationKernelSizeX);
    modetext::AppendInt(out, morphOperationKernelSizeY);
    modetext::AppendText(out, m_libraryFileName);
    modetext::AppendText(out, m_libraryParameters);
    return out;
}

}  // namespace veltrosan
