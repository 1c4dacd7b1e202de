#pragma once

#include "ostrune/CapturedResult.h"
#include "ostrune/ResultImpBase.h"
#include "strigon/DecodedBarcodesResult.h"

namespace veltrosan {
namespace kjq {

// The decoded-barcodes result of one captured result, which it points to
// without owning.
class VT_API DecodedBarcodesResultImp : public CDecodedBarcodesResult, public basic_structures::ResultImpBase {
public:
    explicit DecodedBarcodesResultImp(basic_structures::CCapturedResult* capturedResult);
    ~DecodedBarcodesResultImp() override;

    const char* GetOriginalImageHashId() const override;
    const basic_structures::CImageTag* GetOriginalImageTag() const override;
    void GetRotationTransformMatrix(double* matrix) const override;
    int GetItemsCount() const override;
    const CBarcodeResultItem* GetItem(int index) const override;
    int RemoveItem(const CBarcodeResultItem* item) override;
    bool HasItem(const CBarcodeResultItem* item) const override;
    int GetErrorCode() const override;
    const char* GetErrorString() const override;

private:
    basic_structures::CCapturedResult* m_capturedResult;  // not owned
};

}  // namespace kjq
}  // namespace veltrosan
