#pragma once

#include <cstdint>

#include "ostrune/VTExport.h"

// Symbology detail records that decode results carry. Plain values; -1
// means "not known".
namespace veltrosan {
namespace kjq {

using ALGBarcodeFormat = std::uint64_t;

class VT_API CBarcodeDetails {
public:
    virtual ~CBarcodeDetails() = default;
};

// Start and stop characters and guard-pattern ranges of a linear code. The
// three byte arrays are owned; a copy gets arrays of its own.
class VT_API COneDCodeDetails : public CBarcodeDetails {
public:
    COneDCodeDetails() = default;
    COneDCodeDetails(const COneDCodeDetails& other);
    // A source slot of length 0 leaves the target's array of that slot as
    // it was.
    COneDCodeDetails& operator=(const COneDCodeDetails& other);
    ~COneDCodeDetails() override;

    unsigned char* startCharsBytes = nullptr;
    int startCharsBytesLength = 0;
    unsigned char* stopCharsBytes = nullptr;
    int stopCharsBytesLength = 0;
    unsigned char* checkDigitBytes = nullptr;
    int checkDigitBytesLength = 0;
    float startPatternRange[2] = {0.0f, 0.0f};
    float middlePatternRange[2] = {0.0f, 0.0f};
    float endPatternRange[2] = {0.0f, 0.0f};
};

class VT_API CQRCodeDetails : public CBarcodeDetails {
public:
    CQRCodeDetails(int rows_ = -1, int columns_ = -1, int errorCorrectionLevel_ = 0, int version_ = -1,
                   int model_ = -1, int mode_ = -1, int page_ = -1, int totalPage_ = -1,
                   unsigned char parityData_ = 255)
        : rows(rows_), columns(columns_), errorCorrectionLevel(errorCorrectionLevel_), version(version_),
          model(model_), mode(mode_), page(page_), totalPage(totalPage_), parityData(parityData_)
    {
    }

    int rows;
    int columns;
    int errorCorrectionLevel;  // 0 H, 1 L, 2 M, 3 Q
    int version;
    int model;
    int mode;
    int page;
    int totalPage;
    unsigned char parityData;
};

class VT_API CPDF417Details : public CBarcodeDetails {
public:
    CPDF417Details(int rows_ = -1, int columns_ = -1, int errorCorrectionLevel_ = -1, int hasLeftRowIndicator_ = -1,
                   int hasRightRowIndicator_ = -1)
        : rows(rows_), columns(columns_), errorCorrectionLevel(errorCorrectionLevel_),
          hasLeftRowIndicator(hasLeftRowIndicator_), hasRightRowIndicator(hasRightRowIndicator_)
    {
    }

    int rows;
    int columns;
    int errorCorrectionLevel;
    int hasLeftRowIndicator;
    int hasRightRowIndicator;
};

class VT_API CDataMatrixDetails : public CBarcodeDetails {
public:
    CDataMatrixDetails(int rows_ = -1, int columns_ = -1, int dataRegionRows_ = -1, int dataRegionColumns_ = -1,
                       int dataRegionNumber_ = -1)
        : rows(rows_), columns(columns_), dataRegionRows(dataRegionRows_), dataRegionColumns(dataRegionColumns_),
          dataRegionNumber(dataRegionNumber_)
    {
    }

    int rows;
    int columns;
    int dataRegionRows;
    int dataRegionColumns;
    int dataRegionNumber;
};

class VT_API CAztecDetails : public CBarcodeDetails {
public:
    CAztecDetails(int rows_ = -1, int columns_ = -1, int layerNumber_ = -1)
        : rows(rows_), columns(columns_), layerNumber(layerNumber_)
    {
    }

    int rows;
    int columns;
    int layerNumber;  // negative for a compact symbol
};

}  // namespace kjq
}  // namespace veltrosan
