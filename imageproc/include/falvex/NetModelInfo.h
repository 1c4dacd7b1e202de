#pragma once

#include <vector>

#include "falvex/CharacterFlag.h"
#include "falvex/DNNInfo.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// One copy of a model: its main net and one net per assist model.
struct NetGroup {
    VTRef<DNNInfo> mainNet;
    std::vector<VTRef<DNNInfo>> assistNets;
};

// One named model of the classifier pool.
class VT_API NetModelInfo : public VTObjectBase {
public:
    NetModelInfo();
    ~NetModelInfo() override;

    CharacterFlag characterFlag;
    std::vector<NetGroup> groups;
    int copyCount;
    std::vector<std::string> assistLabelStrings;
    std::vector<CharacterFlag> assistFlags;
};

}  // namespace veltrosan
