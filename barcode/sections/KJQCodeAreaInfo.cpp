/*
 * Constructs and copies the record that carries a zone from one decode stage to the next.
 */
#include "sections/KJQCodeAreaInfo.h"

#include <utility>

namespace veltrosan {
namespace kjq {

KJQCodeAreaInfo::KJQCodeAreaInfo(VTRef<VTMatrix> image_, VTRef<KJQ_CodeArea> codeArea_, VTRef<VTMatrix> grayImage_,
                                 VTRef<KJQ_CodeArea> originalCodeArea_, VTRef<VTMatrix> transformMatrix_)
    : image(std::move(image_)),
      codeArea(std::move(codeArea_)),
      grayImage(std::move(grayImage_)),
      originalCodeArea(std::move(originalCodeArea_)),
      transformMatrix(std::move(transformMatrix_))
{
}

// The zone is cloned so that a stage can move its corners without changing the zone of the stage
// before; a null zone stays null. The two decode info vectors are copied as bare pointers, so
// copies refer to the same vectors, which must outlive them.
KJQCodeAreaInfo::KJQCodeAreaInfo(const KJQCodeAreaInfo& other)
    : VTObjectBase(other),
      image(other.image),
      codeArea(other.codeArea ? other.codeArea->Clone() : VTRef<KJQ_CodeArea>()),
      scale(other.scale),
      grayImage(other.grayImage),
      originalCodeArea(other.originalCodeArea),
      transformMatrix(other.transformMatrix),
      pdf417DecodeInfos(other.pdf417DecodeInfos),
      dataMatrixDecodeInfos(other.dataMatrixDecodeInfos),
      basedOnLocBinAndDeepAnalysisFlag(other.basedOnLocBinAndDeepAnalysisFlag),
      result(other.result),
      contourImage(other.contourImage)
{
}

KJQCodeAreaInfo::~KJQCodeAreaInfo() = default;

}  // namespace kjq
}  // namespace veltrosan
