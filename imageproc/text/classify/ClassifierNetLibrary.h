#pragma once

#include <exception>
#include <string>

#include <opencv2/core/mat.hpp>

#include "falvex/DNNInfo.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTRef.h"

// Entry points of FalvexClassifierNet, the only library of the kit that links
// OpenCV's dnn module and protobuf. Falvex loads it when the first network is
// built, so the many programs that only read barcodes never load and relocate
// either. Errors come back as the exception the network library raised, for
// the caller to rethrow: nothing unwinds through these functions.

// A new DNNInfo in target holding the network read from the Caffe buffers,
// with the output layer set in front of a final softmax.
VT_EXTERN_C VT_API std::exception_ptr ClassifierNet_Build(veltrosan::VTRef<veltrosan::DNNInfo>& target,
                                                          const std::string& description,
                                                          const std::string& weights);
// The values of the net's output layer for one image, resized to side x side.
VT_EXTERN_C VT_API std::exception_ptr ClassifierNet_Forward(veltrosan::DNNInfo& net, const cv::Mat& image, int side,
                                                            cv::Mat& output);
VT_EXTERN_C VT_API void ClassifierNet_Shutdown();

namespace veltrosan {

struct ClassifierNetLibrary {
    decltype(&::ClassifierNet_Build) Build;
    decltype(&::ClassifierNet_Forward) Forward;
    decltype(&::ClassifierNet_Shutdown) Shutdown;

    // Loads the library from the kit's directory once for the process (safe
    // from any thread); null when it or one of its entry points is missing.
    static const ClassifierNetLibrary* Get();
    // The library only when an earlier Get() loaded it.
    static const ClassifierNetLibrary* IfLoaded();
};

}  // namespace veltrosan
