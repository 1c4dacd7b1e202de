#pragma once

#include <mutex>
#include <string>

#include "falvex/DataUnitResultStatus.h"
#include "falvex/VTMatrix.h"
#include "falvex/VTTimeoutChecker.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTSourceImageObject.h"

namespace veltrosan {

// What every data process shares: its source image and time-out check, the
// transform from the source image to its own image, the source image's hash
// id and the locks of the compute-once protocol.
class VT_API DP_CommonBase : public VTObjectBase, public VTTimeoutChecker {
public:
    DP_CommonBase();
    explicit DP_CommonBase(VTSourceImageObject* sourceImage);
    // Inherits from parent (may be null) but starts without a transform; the
    // stage fills it when it computes.
    explicit DP_CommonBase(DP_CommonBase* parent);
    ~DP_CommonBase() override;
    DP_CommonBase(const DP_CommonBase&) = delete;
    DP_CommonBase& operator=(const DP_CommonBase&) = delete;

    // The slot itself, so callers may read or replace the transform.
    VTRef<VTMatrix>& GetTransformMatFromSourceImage() { return m_transform; }
    // This image to the source image; built once from the transform and cached.
    VTMatrix* GetTransformMatToSourceImage();
    void InheritTransformMatFromSourceImage(DP_CommonBase* other);
    void UpdateTransMatFromSrcImg(VTRef<VTMatrix> transform);
    // buffer (9 doubles, row-major, not owned) receives the inverse transform.
    void SetTransformMatrix(double* buffer);
    void UpdateTransformMatrix();
    void InitResultStatus(DataUnitResultStatus* slot) { m_statusSlot = slot; }
    void SetStatus(DataUnitResultStatus status);

    int GetMaxThreads() const { return m_maxThreads; }
    void SetMaxThreads(int count) { m_maxThreads = count; }
    const std::string& GetHashId() const { return m_hashId; }
    int GetChannels() const { return m_channels; }
    const std::string& GetProcessName() const { return m_processName; }

protected:
    int m_maxThreads = 1;
    VTRef<VTMatrix> m_transform;
    VTRef<VTMatrix> m_inverseTransform;
    std::string m_hashId;  // the source image's, handed down the chain
    int m_channels = 3;
    double* m_transformOutput = nullptr;
    DataUnitResultStatus* m_statusSlot = nullptr;
    std::mutex m_entityLock;
    std::mutex m_preDataLock;  // only around copies of parent and sibling references
    std::string m_processName;

private:
    // GetTransformMatToSourceImage and UpdateTransformMatrix with spare, a
    // matrix no longer used, that the inverse may take.
    VTMatrix* inverseTransform(VTRef<VTMatrix> spare);
    void writeTransformOutput(VTRef<VTMatrix> spare);
};

}  // namespace veltrosan
