#pragma once

#include <vector>

#include "api/KJQModuleEntryTypes.h"

// The deblur entries of the decoder entry table; not exported.
extern "C" {
// Makes a deblurring object on one row image of a DataBar zone.
void InitDeblurInstance(veltrosan::kjq::entry::ObjectRef& instance, veltrosan::kjq::entry::MatrixRef rowImage);
// Writes every argument that is not negative into the object's fields.
void SetDeblurParameters(veltrosan::kjq::entry::ObjectRef instance, float minModuleSize, float moduleSizeLowRatio,
                         float moduleSizeHighRatio, float gradHeightFactor);
// Segments the row and assigns its module counts with the DataBar limits;
// the status of the assignment, -1 on failure.
int Deblur1DInstance(veltrosan::kjq::entry::ObjectRef instance, veltrosan::kjq::KJQ_CodeArea* zone, int row,
                     std::vector<veltrosan::kjq::DeblurResultUnit>& units,
                     std::vector<veltrosan::kjq::DeblurResultCandidateUnit>& candidates, int& moduleSize);
}
