#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "falvex/CharacterFlag.h"
#include "falvex/DNNInfo.h"
#include "falvex/NetModelInfo.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTModuleLoaderBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

class VTMatrix;

// (label, score) pairs of one prediction, best first.
using PredictResultList = std::vector<std::pair<std::string, float>>;
// (true: only these characters may be produced; false: these are excluded).
using FilterCharList = std::pair<bool, std::set<char>>;

// The process-wide pool of character classifier networks, kept by model
// name. Records are reference counted: one erased or replaced while a
// prediction runs on it stays alive until that prediction ends, and a
// pointer that no longer names a registered record is never dereferenced by
// the pool. The registry is locked for every create, erase and lookup; each
// network copy has its own lock, held for one prediction.
class VT_API ClassificationLoader : public VTModuleLoaderBase {
public:
    ClassificationLoader();
    ~ClassificationLoader() override;

    static ClassificationLoader* GetInstance();
    static void ReleaseClassificationLoader();

    bool PoolIsEmpty() const;

    // A name "base_Assist_suffix" whose base is registered adds an assist net
    // to every copy of the base; any other name registers a model of its
    // own. Network errors propagate as exceptions and leave the registry as
    // it was.
    int CreateNetModel(const std::string& name, const std::string& description, const std::string& labels,
                       const std::string& weights, int copies);
    void AddNewNetModel(const std::string& name, const std::string& description, const std::string& labels,
                        const std::string& weights, int copies);
    void AddAssistNetModel(const std::string& baseName, const std::string& fullName, const std::string& description,
                           const std::string& labels, const std::string& weights);
    static void GenerateNetByBuffer(VTRef<DNNInfo>& target, const std::string& name, const std::string& description,
                                    const std::string& labels, const std::string& weights);

    // The last character of every non-empty label line.
    static std::string GetLabelStr(const std::string& labels);
    // Adds (never clears) the classes of the label text's characters.
    static void SetCharacterFlag(const std::string& labels, CharacterFlag& flag);

    // 1 when the model is loaded with at least copies copies; 0 otherwise, and
    // a model with fewer copies is erased.
    int IsExistNetModel(const std::string& name, int copies);
    NetModelInfo* GetNetModelInfoByName(const std::string& name) const;
    // The main flag for -1, assist flag k for 0 <= k < assists, else empty.
    CharacterFlag GetModelCharacterFlag(const NetModelInfo* record, int netIndex) const;
    CharacterFlag GetMainCharacterFlag(const NetModelInfo* record) const;

    // Appends the ranked (label, score) pairs of one image; leaves results
    // untouched for an unknown record, group or net index.
    void LVZ_PreDictMat(const NetModelInfo* record, int groupSelector, int netIndex, VTMatrix* image,
                        PredictResultList& results) const;
    static void DNNPredict(DNNInfo& net, VTMatrix* image, PredictResultList& results);

    // 0, or EC_FILE_NOT_FOUND when the file cannot be read (any earlier list
    // of the model is kept then).
    int AddFilterCharList(const std::string& name, const std::string& path);
    const FilterCharList* GetFilterCharList(const std::string& name) const;

private:
    // The registered record at that address; null when none is.
    NetModelInfo* findRegistered(const NetModelInfo* record) const;

    std::map<std::string, VTRef<NetModelInfo>> m_models;
    std::map<std::string, FilterCharList> m_filters;

    static ClassificationLoader* m_Instance;
};

// Ranks by score, highest first.
VT_API bool ComparePredictResult(const std::pair<std::string, float>& a, const std::pair<std::string, float>& b);

}  // namespace veltrosan

// Shuts the protocol-buffer library down, when a network was ever built, and
// destroys the pool; no network can be read in the process afterwards.
VT_EXTERN_C VT_API void ReleaseClassificationLoader();
