#include "api/DecodedBarcodesResultImp.h"

namespace veltrosan {
namespace kjq {

using basic_structures::CCapturedResult;
using basic_structures::CImageTag;

DecodedBarcodesResultImp::DecodedBarcodesResultImp(CCapturedResult* capturedResult)
    : ResultImpBase(capturedResult ? capturedResult->GetOriginalImageHashId() : nullptr,
                    capturedResult ? capturedResult->GetOriginalImageTag() : nullptr),
      m_capturedResult(capturedResult)
{
    SetCProductResultPtr(static_cast<CDecodedBarcodesResult*>(this));
    if (capturedResult) {
        double matrix[9];
        capturedResult->GetRotationTransformMatrix(matrix);
        SetSourceImageRotationMatrix(matrix);
    }
}

DecodedBarcodesResultImp::~DecodedBarcodesResultImp() = default;

const char* DecodedBarcodesResultImp::GetOriginalImageHashId() const
{
    return ResultImpBase::GetOriginalImageHashId().c_str();
}

const CImageTag* DecodedBarcodesResultImp::GetOriginalImageTag() const
{
    return ResultImpBase::GetOriginalImageTag();
}

void DecodedBarcodesResultImp::GetRotationTransformMatrix(double* matrix) const
{
    GetSourceImageRotationMatrix(matrix);
}

int DecodedBarcodesResultImp::GetItemsCount() const
{
    return GetResultItemsCount();
}

const CBarcodeResultItem* DecodedBarcodesResultImp::GetItem(int index) const
{
    VTRef<basic_structures::QVLItemBase> item = GetResultItem(index);
    if (!item)
        return nullptr;
    return dynamic_cast<const CBarcodeResultItem*>(item->GetCCapturedResultItemPtr());
}

int DecodedBarcodesResultImp::RemoveItem(const CBarcodeResultItem* item)
{
    const int code = RemoveResultItem(item);
    if (m_capturedResult)
        m_capturedResult->RemoveItem(item);
    return code;
}

bool DecodedBarcodesResultImp::HasItem(const CBarcodeResultItem* item) const
{
    return HasResultItem(item);
}

int DecodedBarcodesResultImp::GetErrorCode() const
{
    return ResultImpBase::GetErrorCode();
}

const char* DecodedBarcodesResultImp::GetErrorString() const
{
    return ResultImpBase::GetErrorString().c_str();
}

}  // namespace kjq
}  // namespace veltrosan
