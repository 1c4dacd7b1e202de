#pragma once

#include "QVLReceiverVector.h"
#include "marshan/CaptureStateListener.h"
#include "marshan/ImageSourceStateListener.h"
#include "ostrune/CapturedResultFilter.h"
#include "ostrune/CapturedResultReceiver.h"
#include "ostrune/ImageSourceAdapter.h"

namespace veltrosan {
namespace zkr {

// What the application attached to a router. The objects are the
// application's: the router never frees them.
struct QVLInterfaceSettingInfo {
    basic_structures::CImageSourceAdapter* adapter = nullptr;
    bool adapterSetByApplication = false;
    QVLReceiverVector<basic_structures::CCapturedResultFilter> resultFilters;
    QVLReceiverVector<basic_structures::CCapturedResultReceiver> resultReceivers;
    QVLReceiverVector<CImageSourceStateListener> imageSourceStateListeners;
    QVLReceiverVector<CCaptureStateListener> captureStateListeners;
};

}  // namespace zkr
}  // namespace veltrosan
