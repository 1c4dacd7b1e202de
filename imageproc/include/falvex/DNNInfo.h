#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <opencv2/dnn.hpp>

#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {

// One built classifier network. Its mutex lets one prediction at a time run
// on it; label i names output i.
class VT_API DNNInfo : public VTObjectBase {
public:
    DNNInfo();
    ~DNNInfo() override;

    cv::dnn::Net net;
    // Empty for the net's default output.
    std::string outputLayerName;
    std::mutex lock;
    std::vector<std::string> labels;
    std::string name;
};

}  // namespace veltrosan
