#pragma once

// The character classifier pool as the text-line library calls it. Model
// records are owned by the pool: a pointer stays usable until its model is
// erased or the pool is released, and a pointer to an erased record is
// answered as if it were null. No exception leaves these functions.

#include <string>

#include "falvex/CharacterFlag.h"
#include "falvex/ClassificationLoader.h"
#include "falvex/NetModelInfo.h"
#include "ostrune/VTExport.h"

namespace veltrosan {
class VTMatrix;
}

VT_EXTERN_C VT_API veltrosan::ClassificationLoader* FKW_GetClassificationInstance();
VT_EXTERN_C VT_API bool FKW_PoolIsEmpty();
// 1 when the model is loaded with at least copies copies, else 0; a model
// with fewer copies is erased.
VT_EXTERN_C VT_API int FKW_IsExistNetModel(const char* name, int copies);
VT_EXTERN_C VT_API bool FKW_IsNetModeNull(const char* name);
VT_EXTERN_C VT_API veltrosan::NetModelInfo* FKW_GetNetModelInfoByName(const char* name);
// 0, EC_NULL_POINTER, or EC_FILE_NOT_FOUND when the file cannot be read (the
// model's earlier list is kept then).
VT_EXTERN_C VT_API int FKW_AddFilterCharList(const char* name, const char* path);

namespace veltrosan {

// 0, or EC_RESOURCE_LOAD_FAILED when the network cannot be built from the
// buffers; the pool is then left as it was.
VT_API int FKW_CreateNetModel(const std::string& name, const std::string& description, const std::string& labels,
                              const std::string& weights, int copies);
VT_API CharacterFlag FKW_GetNetModeInfoCharacterFlag(const NetModelInfo* record);
VT_API CharacterFlag FKW_GetModelCharacterFlag(const NetModelInfo* record, int netIndex);
// 0 (also when the record, copy or net index selects nothing, the results
// then untouched), or EC_IMAGE_DATA_INVALID when the network refuses the
// image; results are left as they were on failure.
VT_API int FKW_PreDictMat(const NetModelInfo* record, int groupSelector, int netIndex, VTMatrix* image,
                          PredictResultList& results);
VT_API const FilterCharList* FKW_GetFilterCharList(const char* name);

}  // namespace veltrosan
