#include <algorithm>
#include <cctype>
#include <vector>

#include <google/protobuf/stubs/common.h>
#include <opencv2/dnn.hpp>

#include "parameters/api/ImageProcessingVersion.h"
#include "text/classify/ClassifierNetLibrary.h"

using veltrosan::DNNInfo;
using veltrosan::VTRef;

std::exception_ptr ClassifierNet_Build(VTRef<DNNInfo>& target, const std::string& description,
                                       const std::string& weights)
{
    try {
        target.reset(new DNNInfo());
        DNNInfo& info = *target;
        info.net = cv::dnn::readNetFromCaffe(description.data(), description.size(),
                                             weights.empty() ? nullptr : weights.data(), weights.size());
        std::vector<cv::String> names = info.net.getLayerNames();
        if (!names.empty()) {
            cv::Ptr<cv::dnn::Layer> last = info.net.getLayer(info.net.getLayerId(names.back()));
            std::string type = last ? last->type : std::string();
            std::transform(type.begin(), type.end(), type.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // Read the class values in front of the softmax; a lone softmax
            // layer keeps the net's default output.
            if (type == "softmax" && names.size() >= 2)
                info.outputLayerName = names[names.size() - 2];
        }
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

std::exception_ptr ClassifierNet_Forward(DNNInfo& net, const cv::Mat& image, int side, cv::Mat& output)
{
    try {
        cv::Mat blob = cv::dnn::blobFromImage(image, 1.0, cv::Size(side, side), cv::Scalar(), false, false, CV_8U);
        net.net.setInput(blob, "", 1.0, cv::Scalar());
        output = net.net.forward(net.outputLayerName);
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

void ClassifierNet_Shutdown()
{
    google::protobuf::ShutdownProtobufLibrary();
}

// A part of Falvex, shipped beside it: it answers Falvex's version, its own
// definition found before any of the libraries it links.
VT_EXTERN_C VT_API const char* VT_GetLibVersion()
{
    return veltrosan::fkw::kImageProcessingVersion;
}
