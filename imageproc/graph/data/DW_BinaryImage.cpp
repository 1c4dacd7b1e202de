/*
 * Wraps binarization as a unit: CreateData builds a DP_BinarizeImage on the parent's enhancement
 * process, and the log output writes the resulting image out and records its path.
 */
#include "falvex/DW_BinaryImage.h"

#include "falvex/VTMatrixDIB.h"
#include "ostrune/VTLog.h"

namespace veltrosan {

DW_BinaryImage::DW_BinaryImage(const std::string& dataId, VTImageData* sourceImage, VTLX_BinarizationModeStruct* mode,
                               int maxThreads)
    : DW_UnitTemplate(dataId, sourceImage), m_mode(mode), m_maxThreads(maxThreads)
{
}

void DW_BinaryImage::StageReceiverCallback(CIntermediateResultReceiver* receiver, const IntermediateResultExtraInfo* info)
{
    if (receiver)
        receiver->OnBinaryImageUnitReceived(this, info);
}

void DW_BinaryImage::OutputLogInfoToJSON(Json::Value& record)
{
    DW_Base::OutputLogInfoToJSON(record);
    const DP_BinarizeImage* process = GetData(false);
    VTMatrix* image = process ? process->OutputImageData() : nullptr;
    const char* id = GetHashId();
    // The key is written in either case; its value is an empty string when there is no process or
    // no output image.
    record["path"] = image ? WriteImgLog(VTMatrixWrite, image, 9, "[BinImg]%s.png", id ? id : "") : std::string();
    if (m_mode)
        record["mode"] = m_mode->GenerateJson(false);
}

void DW_BinaryImage::CreateData()
{
    DP_EnhanceImage* parent = GetParentProcess();
    if (!parent)
        return;
    DP_BinarizeImage* process = new DP_BinarizeImage(parent, m_mode);
    // Set before AttachProcess, so the process is fully configured by the time the unit takes it
    // on.
    process->SetMaxThreads(m_maxThreads);
    AttachProcess(process);
}

}  // namespace veltrosan
