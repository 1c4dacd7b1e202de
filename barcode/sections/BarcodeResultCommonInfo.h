#pragma once

#include <string>

#include "api/KJQResultCommon.h"
#include "falvex/VTMatrix.h"
#include "ostrune/Quadrilateral.h"
#include "ostrune/VTRegionObject.h"
#include "strigon/DecodedBarcodeElement.h"
#include "twod/common/Result.h"

namespace veltrosan {
namespace kjq {

// The start and stop characters and guard ranges of a linear reading.
VT_API void CopyOneDResultDetails(zxing::Result& result, COneDCodeDetails& details);

// What a decoded element and its extended results share: the barcode's
// location (a decoded-barcode region) and its data.
class VT_API BarcodeResultCommonInfo : public VTRegionObject {
public:
    // From a decoder result on the image it was decoded in. The location
    // takes the result's first four points (see HasLocation).
    BarcodeResultCommonInfo(const VTRef<VTMatrix>& image, const VTRef<zxing::Result>& result);
    // Where a reading lands on the source image through a transform (its
    // image to the source image): its corners, and the scale its module size
    // takes. Readings of one barcode share the transform, and mostly their
    // corners too, so one placement may serve them all.
    struct Placement {
        VTPoint_<int> corners[4];
        float scale = 1.0f;

        static Placement Through(const BarcodeResultCommonInfo& reading, const VTMatrix* transform);
        // The transform's scale already known.
        static Placement Through(const BarcodeResultCommonInfo& reading, const VTMatrix* transform, float scale);
    };
    // other re-based onto the source image at place, made for other.
    BarcodeResultCommonInfo(VTRef<VTSourceImageObject>& sourceImage, const BarcodeResultCommonInfo* other,
                            const Placement& place);
    // other on the source image with its location unchanged.
    BarcodeResultCommonInfo(VTRef<VTSourceImageObject>& sourceImage, const BarcodeResultCommonInfo* other);
    ~BarcodeResultCommonInfo() override;

    // This reading re-based onto the source image at place, as the
    // re-basing constructor would make it; only for a reading nobody else
    // holds or reads.
    void MoveOntoSourceImage(VTRef<VTSourceImageObject>& sourceImage, const Placement& place);

    virtual bool IsExtendedResult() const = 0;

    // A result gives a location only with four points or more.
    static bool HasLocation(const zxing::Result* result);
    // Whether both readings stand at the same corners of their image.
    bool SameCorners(const BarcodeResultCommonInfo& other) const;

    const KJQResultCommon& GetResultCommon() const { return m_common; }
    const std::string& GetTextStr() const { return m_common.text; }
    void SetTextStr(const std::string& text) { m_common.text = text; }
    // Also renames the format, so a result turned into an add-on shows the
    // add-on's name.
    void SetFormat(ALGBarcodeFormat format);
    void SetConfidence(int confidence) { m_common.confidence = confidence; }
    void SetRawBytes(VTArrayRef<unsigned char> bytes) { m_common.bytes = bytes; }
    // int((d(0,1) + d(2,3)) / 2) and int((d(0,3) + d(1,2)) / 2).
    int GetWidth() const;
    int GetHeight() const;

protected:
    // A second reading with other's location and data, on other's image.
    BarcodeResultCommonInfo(const BarcodeResultCommonInfo& other);

    basic_structures::CQuadrilateral locationQuad() const;
    int firstEdgeAngle() const;
    const unsigned char* bytesData() const;
    // Names the public face that stands for this object.
    void setPublicElement(intermediate_results::CDecodedBarcodeElement* element);

    intermediate_results::CDecodedBarcodeElement* m_publicElement = nullptr;  // this object's own face
    KJQResultCommon m_common;
};

}  // namespace kjq
}  // namespace veltrosan
