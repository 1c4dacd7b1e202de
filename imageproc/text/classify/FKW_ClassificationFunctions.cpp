/*
 * Forwards free functions to the loader singleton, which GetInstance creates when there is none.
 * The functions that take C strings test them for null first, since a std::string must not be
 * built from a null pointer. Building and predicting catch standard exceptions, log them if
 * logging allows it and return an error code. A caller typically fetches a record by name and
 * passes it to the flag and prediction functions.
 */
#include "falvex/FKW_ClassificationFunctions.h"

#include <exception>

#include <opencv2/core.hpp>

#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"

using veltrosan::ClassificationLoader;

ClassificationLoader* FKW_GetClassificationInstance()
{
    return ClassificationLoader::GetInstance();
}

bool FKW_PoolIsEmpty()
{
    return ClassificationLoader::GetInstance()->PoolIsEmpty();
}

// An answer of 0 can also mean that the model had too few copies and has just been erased.
int FKW_IsExistNetModel(const char* name, int copies)
{
    if (!name)
        return 0;
    return ClassificationLoader::GetInstance()->IsExistNetModel(name, copies);
}

// Also true for an assist that joined its base, because it has no record of its own.
bool FKW_IsNetModeNull(const char* name)
{
    return !name || !ClassificationLoader::GetInstance()->GetNetModelInfoByName(name);
}

veltrosan::NetModelInfo* FKW_GetNetModelInfoByName(const char* name)
{
    if (!name)
        return nullptr;
    return ClassificationLoader::GetInstance()->GetNetModelInfoByName(name);
}

int FKW_AddFilterCharList(const char* name, const char* path)
{
    if (!name || !path)
        return EC_NULL_POINTER;
    return ClassificationLoader::GetInstance()->AddFilterCharList(name, path);
}

namespace veltrosan {

int FKW_CreateNetModel(const std::string& name, const std::string& description, const std::string& labels,
                       const std::string& weights, int copies)
{
    try {
        return ClassificationLoader::GetInstance()->CreateNetModel(name, description, labels, weights, copies);
    } catch (const std::exception& error) {  // cv::Exception derives from it
        if (AllowLogging(1, kLogModeText))
            VTLog::m_instance.WriteTextLog(1, "FKW_CreateNetModel %s: %s", name.c_str(), error.what());
        // The loader changes its registry after the builds succeed, so a model already stored
        // under this name is unaffected.
        return EC_RESOURCE_LOAD_FAILED;
    }
}

CharacterFlag FKW_GetNetModeInfoCharacterFlag(const NetModelInfo* record)
{
    return ClassificationLoader::GetInstance()->GetMainCharacterFlag(record);
}

CharacterFlag FKW_GetModelCharacterFlag(const NetModelInfo* record, int netIndex)
{
    return ClassificationLoader::GetInstance()->GetModelCharacterFlag(record, netIndex);
}

// A return of 0 does not promise new results: an unknown record, a negative selector or an index
// without a network also returns 0 and leaves the list alone.
int FKW_PreDictMat(const NetModelInfo* record, int groupSelector, int netIndex, VTMatrix* image,
                   PredictResultList& results)
{
    try {
        ClassificationLoader::GetInstance()->LVZ_PreDictMat(record, groupSelector, netIndex, image, results);
        return 0;
    } catch (const std::exception& error) {
        if (AllowLogging(1, kLogModeText))
            VTLog::m_instance.WriteTextLog(1, "FKW_PreDictMat: %s", error.what());
        return EC_IMAGE_DATA_INVALID;
    }
}

const FilterCharList* FKW_GetFilterCharList(const char* name)
{
    if (!name)
        return nullptr;
    return ClassificationLoader::GetInstance()->GetFilterCharList(name);
}

}  // namespace veltrosan
