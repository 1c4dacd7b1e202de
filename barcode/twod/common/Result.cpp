/*
 * Builds results and keeps their parts consistent with the barcode format. Full readings arrive
 * with text, bytes and points, while the two partial constructors take just a decode information
 * object and mark the result as unrecognized. After construction a reader hands over a details
 * record together with its format, and getResultDetails later picks the record by the format
 * stored in the result. Both sides must therefore agree on the format, or the caller gets a record
 * that was not filled.
 */
#include "twod/common/Result.h"

namespace zxing {

using namespace veltrosan::kjq;
using veltrosan::BF_AZTEC;
using veltrosan::BF_DATAMATRIX;
using veltrosan::BF_GS1_DATABAR;
using veltrosan::BF_ONED;
using veltrosan::BF_PDF417;
using veltrosan::BF_QR_CODE;

Result::Result(const std::string& text, Bytes rawBytes, Bytes fullBytes, const Points& points, ALGBarcodeFormat format,
               int moduleSize)
    : Result(text, rawBytes, fullBytes, points, format, moduleSize, 0, 0, 0)
{
}

Result::Result(const std::string& text, Bytes rawBytes, Bytes fullBytes, const Points& points, ALGBarcodeFormat format,
               int moduleSize, int width, int height, int angle)
    : m_text(text),
      m_rawBytes(rawBytes),
      m_fullBytes(fullBytes),
      m_points(points),
      m_format(format),
      m_moduleSize(moduleSize),
      m_width(width),
      m_height(height),
      m_angle(angle)
{
}

// Text, bytes and points stay empty and the format stays 0; the confidence drops from its default
// of 100 to 0.
Result::Result(veltrosan::VTRef<veltrosan::VTObjectBase> pdf417DecodeInfo, int ecLevel)
    : m_isUnrecognized(true),
      m_confScore(0),
      m_pdf417DecodeInfo(pdf417DecodeInfo),
      m_isOnlyDecodeInfo(true),
      m_ecLevel(ecLevel)
{
}

Result::Result(veltrosan::VTRef<veltrosan::VTObjectBase> dataMatrixDecodeInfo)
    : m_isUnrecognized(true),
      m_confScore(0),
      m_dataMatrixDecodeInfo(dataMatrixDecodeInfo),
      m_isOnlyDecodeInfo(true),
      m_ecLevel(-1)
{
}

// The test is on the argument, not on m_format, and a mismatch is dropped without a sign to the
// caller.
void Result::setResultDetails(ALGBarcodeFormat format, const CQRCodeDetails& details)
{
    if (format == BF_QR_CODE)
        m_qrDetails = details;
}

void Result::setResultDetails(ALGBarcodeFormat format, const CPDF417Details& details)
{
    if (format == BF_PDF417)
        m_pdf417Details = details;
}

void Result::setResultDetails(ALGBarcodeFormat format, const CDataMatrixDetails& details)
{
    if (format == BF_DATAMATRIX)
        m_dataMatrixDetails = details;
}

void Result::setResultDetails(ALGBarcodeFormat format, const CAztecDetails& details)
{
    if (format == BF_AZTEC)
        m_aztecDetails = details;
}

// The pointer leads into this object, so it must not outlive the result.
void* Result::getResultDetails()
{
    switch (m_format) {
    case BF_QR_CODE:
        return &m_qrDetails;
    case BF_PDF417:
        return &m_pdf417Details;
    case BF_DATAMATRIX:
        return &m_dataMatrixDetails;
    case BF_AZTEC:
        return &m_aztecDetails;
    default:
        // Every linear format, the DataBar family included.
        return (m_format & (BF_ONED | BF_GS1_DATABAR)) ? &m_oneDDetails : nullptr;
    }
}

void Result::setResultPoints(const veltrosan::VTPoint_<int> corners[4])
{
    // New points go through the clamping constructor: a corner (-3, 5) is appended as (0, 5).
    if (m_points.empty()) {
        for (int k = 0; k < 4; ++k)
            m_points.push_back(veltrosan::MakeRef<ResultPoint>(corners[k].x, corners[k].y));
        return;
    }
    // With one to three points just those are overwritten and none is added. The point objects
    // change in place, and setX and setY do not clamp.
    for (std::size_t k = 0; k < 4 && k < m_points.size(); ++k) {
        m_points[k]->setX(static_cast<float>(corners[k].x));
        m_points[k]->setY(static_cast<float>(corners[k].y));
    }
}

}  // namespace zxing
