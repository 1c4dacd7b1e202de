#include "falvex/DNNInfo.h"

namespace veltrosan {

// Out of line here, beside the network code: only this library constructs
// and destroys a cv::dnn::Net, so Falvex never refers to a dnn symbol.
DNNInfo::DNNInfo() = default;
DNNInfo::~DNNInfo() = default;

}  // namespace veltrosan
