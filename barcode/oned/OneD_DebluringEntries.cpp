#include "oned/OneD_DebluringEntries.h"

#include "decode/DecodeUnitSettings.h"
#include "falvex/BarcodeFormats.h"
#include "oned/OneD_Debluring.h"

using veltrosan::kjq::OneD_Debluring;

namespace {

// DataBar elements span up to eight modules.
constexpr int kDataBarMaxModules = 8;

OneD_Debluring* AsDebluring(const veltrosan::kjq::entry::ObjectRef& instance)
{
    return dynamic_cast<OneD_Debluring*>(instance.get());
}

}  // namespace

extern "C" {

void InitDeblurInstance(veltrosan::kjq::entry::ObjectRef& instance, veltrosan::kjq::entry::MatrixRef rowImage)
{
    instance = veltrosan::kjq::entry::ObjectRef();
    if (!rowImage || rowImage->empty())
        return;
    instance = veltrosan::kjq::entry::ObjectRef(new OneD_Debluring(std::move(rowImage)));
}

void SetDeblurParameters(veltrosan::kjq::entry::ObjectRef instance, float minModuleSize, float moduleSizeLowRatio,
                         float moduleSizeHighRatio, float gradHeightFactor)
{
    OneD_Debluring* deblur = AsDebluring(instance);
    if (!deblur)
        return;
    if (minModuleSize >= 0.0f)
        deblur->minModuleSize = minModuleSize;
    if (moduleSizeLowRatio >= 0.0f)
        deblur->moduleSizeLowRatio = moduleSizeLowRatio;
    if (moduleSizeHighRatio >= 0.0f)
        deblur->moduleSizeHighRatio = moduleSizeHighRatio;
    if (gradHeightFactor >= 0.0f)
        deblur->gradHeightFactor = gradHeightFactor;
}

int Deblur1DInstance(veltrosan::kjq::entry::ObjectRef instance, veltrosan::kjq::KJQ_CodeArea* zone, int row,
                     std::vector<veltrosan::kjq::DeblurResultUnit>& units,
                     std::vector<veltrosan::kjq::DeblurResultCandidateUnit>& candidates, int& moduleSize)
{
    OneD_Debluring* deblur = AsDebluring(instance);
    if (!deblur || !zone)
        return -1;
    deblur->maxBarModules = kDataBarMaxModules;
    deblur->maxSpaceModules = kDataBarMaxModules;
    deblur->codeArea = zone;
    deblur->dataBarRow = row;
    deblur->splitType = 0;
    deblur->SplitBarSegments(false);
    if (deblur->segments.size() < 2)
        return -1;
    veltrosan::kjq::DecodeUnitSettings settings;
    settings.barcodeFormat = veltrosan::BF_GS1_DATABAR;
    std::vector<veltrosan::kjq::DeblurResultUnit> rowUnits;
    std::vector<veltrosan::kjq::DeblurResultCandidateUnit> rowCandidates;
    std::vector<veltrosan::kjq::DeblurResultBar> bars;
    int wideNarrow = 0;
    int size = 0;
    const int status = deblur->DeBlurOneD(zone, wideNarrow, rowUnits, rowCandidates, bars, size, &settings, row);
    if (status != 0)
        return -1;
    units = std::move(rowUnits);
    candidates = std::move(rowCandidates);
    moduleSize = size;
    return status;
}
}
