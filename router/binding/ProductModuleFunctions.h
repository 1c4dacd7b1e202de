#pragma once

#include <vector>

#include "ostrune/CapturedResult.h"
#include "ostrune/CapturedResultItemType.h"
#include "ostrune/QVLItemBase.h"
#include "ostrune/QVLParameterBase.h"
#include "ostrune/ResultImpBase.h"
#include "ostrune/VTRef.h"
#include "ostrune/VTReferenceFilterBase.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTTargetTaskSetting.h"
#include "ostrune/VT_TaskObjectBase.h"

namespace veltrosan {
namespace zkr {

using ResultItemList = std::vector<VTRef<basic_structures::QVLItemBase>>;

// The plain-C shapes every product library (KJQ_, LVZ_, PGZ_) exports. New
// objects come with no reference; the router takes the first.
namespace productfunc {
// (settings, template name, message buffer, buffer length) -> code.
using CreateParameters = int (*)(QVLParameterBase*, const char*, char*, int);
// (settings, task setting, error code, product task setting out) -> code.
using ReadTaskSetting = int (*)(QVLParameterBase*, VTTargetTaskSetting*, int*, void**);
using CreateTaskAlgEntity = VT_TaskObjectBase* (*)();
using CreateTargetRoiDefConditionFilter = void (*)(VTReferenceFilterBase*);
using CreateResultItem = basic_structures::QVLItemBase* (*)(VTRegionObject*);
// The kind tells the document library which result to make; the others
// ignore it.
using CreateResult = basic_structures::ResultImpBase* (*)(ResultItemList*, basic_structures::CCapturedResult*,
                                                          CapturedResultItemType);
}  // namespace productfunc

}  // namespace zkr
}  // namespace veltrosan
