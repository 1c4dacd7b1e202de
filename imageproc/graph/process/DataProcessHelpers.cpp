/*
 * Null-tolerant helpers that fetch a source image's matrix, copy ids, tags and transforms between
 * result units, and release library-held memory. Both copy functions leave the target as it was
 * when either pointer is null.
 */
#include "falvex/DataProcessHelpers.h"

#include "falvex/ClassificationLoader.h"
#include "falvex/VTOpencvRelease.h"

namespace veltrosan {

VTRef<VTMatrix> GetSourceImageObjectMatrix(VTRef<VTSourceImageObject>& sourceImage)
{
    if (!sourceImage)
        return nullptr;
    return VTRef<VTMatrix>(VTMatrix::Of(sourceImage->GetImage()));
}

void CopyIntermediateResultUnit(const intermediate_results::CIntermediateResultUnit* from, intermediate_results::CIntermediateResultUnit* to)
{
    if (!from || !to)
        return;
    to->SetHashId(from->GetHashId());
    to->SetOriginalImageHashId(from->GetOriginalImageHashId());
    to->SetOriginalImageTag(from->GetOriginalImageTag());
    double matrix[9];
    // Each matrix is read from one unit and written to the other before the shared nine-element
    // buffer is reused.
    for (TransformMatrixType type : {TMT_FIRST_MATRIX, TMT_SECOND_MATRIX}) {
        from->GetTransformMatrix(type, matrix);
        to->SetTransformMatrix(type, matrix);
    }
}

void CopySourceInfoFromImage(VTImageData* image, intermediate_results::CIntermediateResultUnit* unit)
{
    if (!image || !unit)
        return;
    unit->SetOriginalImageHashId(image->GetHashIdText());
    unit->SetOriginalImageTag(image->GetImageTag());
    double matrix[9];
    image->GetRotationTransformMatrix(matrix);
    // Only the second matrix is written here; the unit's first one keeps its value.
    unit->SetTransformMatrix(TMT_SECOND_MATRIX, matrix);
}

void ReleaseMemory()
{
    cv::VT_ReleaseOpencvSysData();
    ::ReleaseClassificationLoader();
}

}  // namespace veltrosan
