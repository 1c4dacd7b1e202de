#pragma once

#include <cstdint>

#include "ostrune/Quadrilateral.h"

// The simplified-settings record: one region with at most one task of each
// kind, exchanged by pointer between the application, the router, this
// library and the product libraries, which are built separately. The layout
// is binding: fields follow one another with no padding.

#pragma pack(push, 1)

struct tagSimplifiedBarcodeReaderSettings {
    std::uint64_t barcodeFormatIds;
    int expectedBarcodesCount;
    int grayscaleTransformationModes[8];
    int grayscaleEnhancementModes[8];
    int localizationModes[8];
    int deblurModes[10];
    int minResultConfidence;
    int minBarcodeTextLength;
    char barcodeTextRegExPattern[256];
    int maxThreadsInOneTask;
    int scaleDownThreshold;
    char reserved[508];
};
typedef tagSimplifiedBarcodeReaderSettings SimplifiedBarcodeReaderSettings;

struct tagSimplifiedLabelRecognizerSettings {
    int grayscaleTransformationModes[8];
    int grayscaleEnhancementModes[8];
    char characterModelName[64];
    char lineStringRegExPattern[1024];
    int maxThreadsInOneTask;
    int scaleDownThreshold;
    char reserved[508];
};
typedef tagSimplifiedLabelRecognizerSettings SimplifiedLabelRecognizerSettings;

struct tagSimplifiedLumivexSettings {
    // Bits: 1 original image, 2 barcodes, 4 text lines, 8 detected
    // quadrilaterals, 16 normalised images.
    int capturedResultItemTypes;
    veltrosan::basic_structures::CQuadrilateral roi;
    int roiMeasuredInPercentage;
    int maxParallelTasks;
    int timeout;
    SimplifiedBarcodeReaderSettings barcodeSettings;
    SimplifiedLabelRecognizerSettings labelSettings;
    int minImageCaptureInterval;
};
typedef tagSimplifiedLumivexSettings SimplifiedLumivexSettings;

#pragma pack(pop)

static_assert(sizeof(veltrosan::basic_structures::CQuadrilateral) == 32, "four points of two 32-bit integers");
static_assert(sizeof(tagSimplifiedBarcodeReaderSettings) == 928, "barcode part layout is fixed");
static_assert(sizeof(tagSimplifiedLabelRecognizerSettings) == 1668, "label part layout is fixed");
static_assert(sizeof(tagSimplifiedLumivexSettings) == 2648, "record layout is fixed");
