#include "falvex/DP_CommonBase.h"

#include <cstring>
#include <utility>

#include <opencv2/core.hpp>

#include "falvex/VTTransform.h"

namespace veltrosan {

namespace {

VTRef<VTMatrix> Identity()
{
    return VTTransform::GetIdentityMatrix();
}

// Whether spare is a plain transform nobody else holds or shares values
// with, so it may be written over instead of a new identity being made.
bool TakesNewValues(const VTRef<VTMatrix>& spare)
{
    return spare && spare->GetReferenceCount() == 1 && !spare->HasHashId() &&
           VTTransform::IsIdentityMatrix(spare.get()) && spare->HoldsValuesAlone();
}

// A shift's inverse is the opposite shift, with the values a general
// inversion gives. spare, an identity, may take it.
VTRef<VTMatrix> ShiftInverse(const VTMatrix& shift, VTRef<VTMatrix> spare)
{
    const cv::Mat& m = shift.GetMat();
    VTRef<VTMatrix> out;
    if (TakesNewValues(spare)) {
        // Written whole: an identity may hold negative zeros.
        out = std::move(spare);
        VTTransform::WriteIdentity(out->GetMat().ptr<double>());
    } else {
        out = Identity();
    }
    cv::Mat& inverse = out->GetMat();
    inverse.at<double>(0, 2) = 0.0 - m.at<double>(0, 2);
    inverse.at<double>(1, 2) = 0.0 - m.at<double>(1, 2);
    return out;
}

int ChannelsOf(VTSourceImageObject* sourceImage)
{
    const VTMatrix* matrix = sourceImage ? VTMatrix::Of(sourceImage->GetImage()) : nullptr;
    return matrix ? matrix->channels() : 3;
}

}  // namespace

DP_CommonBase::DP_CommonBase() : VTTimeoutChecker(nullptr), m_transform(Identity()) {}

DP_CommonBase::DP_CommonBase(VTSourceImageObject* sourceImage)
    : VTTimeoutChecker(sourceImage), m_transform(Identity()),
      m_hashId(sourceImage ? sourceImage->GetHashID() : std::string()), m_channels(ChannelsOf(sourceImage))
{
}

DP_CommonBase::DP_CommonBase(DP_CommonBase* parent)
    : VTTimeoutChecker(parent ? parent->GetSourceImageObject() : nullptr)
{
    if (parent) {
        m_maxThreads = parent->m_maxThreads;
        m_hashId = parent->m_hashId;
        m_channels = parent->m_channels;
    }
}

DP_CommonBase::~DP_CommonBase() = default;

VTMatrix* DP_CommonBase::GetTransformMatToSourceImage()
{
    return inverseTransform(VTRef<VTMatrix>());
}

VTMatrix* DP_CommonBase::inverseTransform(VTRef<VTMatrix> spare)
{
    if (m_inverseTransform)
        return m_inverseTransform.get();
    if (!m_transform)
        return nullptr;
    if (VTTransform::IsShiftMatrix(m_transform.get())) {
        m_inverseTransform = ShiftInverse(*m_transform, std::move(spare));
        return m_inverseTransform.get();
    }
    m_inverseTransform = m_transform->CloneRef();
    // Most processes keep the source image's own frame: nothing to invert.
    if (!VTTransform::IsIdentityMatrix(m_inverseTransform.get()))
        m_inverseTransform->Invert();
    return m_inverseTransform.get();
}

void DP_CommonBase::InheritTransformMatFromSourceImage(DP_CommonBase* other)
{
    if (!other)
        return;
    if (!GetSourceImageObject() && other->GetSourceImageObject())
        ResetSourceImageObject(other->GetSourceImageObject());
    if (!m_transform && other->m_transform)
        m_transform = other->m_transform->CloneRef();
}

void DP_CommonBase::UpdateTransMatFromSrcImg(VTRef<VTMatrix> transform)
{
    m_inverseTransform.reset();
    // Mostly the identity the process started with: it may carry the new
    // inverse rather than be dropped for a new one.
    VTRef<VTMatrix> replaced = std::exchange(m_transform, std::move(transform));
    writeTransformOutput(std::move(replaced));
}

void DP_CommonBase::SetTransformMatrix(double* buffer)
{
    m_transformOutput = buffer;
    UpdateTransformMatrix();
}

void DP_CommonBase::UpdateTransformMatrix()
{
    writeTransformOutput(VTRef<VTMatrix>());
}

void DP_CommonBase::writeTransformOutput(VTRef<VTMatrix> spare)
{
    if (!m_transformOutput)
        return;
    // The source image's own frame is written as it is: the inverse is
    // made only when someone asks for it.
    if (!m_inverseTransform && VTTransform::IsIdentityMatrix(m_transform.get())) {
        VTTransform::WriteIdentity(m_transformOutput);
        return;
    }
    VTMatrix* inverse = inverseTransform(std::move(spare));
    if (!inverse || inverse->rows() != 3 || inverse->cols() != 3 || inverse->type() != CV_64F)
        return;
    const cv::Mat& values = inverse->GetMat();
    if (values.isContinuous()) {
        // A fixed length, copied in line rather than by a library call.
        std::memcpy(m_transformOutput, values.ptr<double>(), 9 * sizeof(double));
        return;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_transformOutput[r * 3 + c] = values.at<double>(r, c);
}

void DP_CommonBase::SetStatus(DataUnitResultStatus status)
{
    if (m_statusSlot)
        *m_statusSlot = status;
}

}  // namespace veltrosan
