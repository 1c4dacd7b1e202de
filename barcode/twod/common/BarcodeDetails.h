#pragma once

#include <cstdint>

#include "falvex/BarcodeFormats.h"

// Symbology detail records that decode results carry. Plain values; -1
// means "not known". The format bits are Falvex's VTBarcodeFormat.
namespace veltrosan {
namespace kjq {

using ALGBarcodeFormat = std::uint64_t;

class CBarcodeDetails {
public:
    virtual ~CBarcodeDetails() = default;
};

class CQRCodeDetails : public CBarcodeDetails {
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

class CPDF417Details : public CBarcodeDetails {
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

class CDataMatrixDetails : public CBarcodeDetails {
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

class CAztecDetails : public CBarcodeDetails {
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
