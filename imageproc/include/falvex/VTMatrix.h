#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "ostrune/CImageDataWrapper.h"
#include "ostrune/ColourChannelUsageType.h"
#include "ostrune/ImagePixelFormat.h"
#include "ostrune/ThreadKeptBlocks.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTImageData.h"
#include "ostrune/VTRect.h"
#include "ostrune/VTRef.h"

namespace veltrosan {

// The image and small-matrix type of every algorithm: an OpenCV matrix whose
// CImageData fields (bytes, width, height, stride, pixel format, length)
// always describe the pixels. Copies and views share pixel memory; Clone,
// CopyTo, the cv::Mat constructor and deep sub-rectangles copy it.
// Objects are kept per thread when freed: each zone's stages make and drop
// several, mostly transforms.
class VT_API VTMatrix : public VTImageData, public ThreadKeptAllocation<VTMatrix, 32> {
public:
    VTMatrix();
    // With fill, every element is (value, 0, 0, 0).
    VTMatrix(int rows, int cols, int type, int value, bool fill);
    explicit VTMatrix(const cv::Mat& m);
    VTMatrix(const VTMatrix& other);
    // The part of src inside rect, clipped; empty when they do not overlap.
    VTMatrix(const VTMatrix& src, const VTRect_<int>& rect, bool copy);
    explicit VTMatrix(VTRef<CImageDataWrapper> wrapper);
    ~VTMatrix() override;

    VTMatrix& operator=(const VTMatrix& other);
    // This matrix becomes the part VTMatrix(src, rect, copy) makes, as an
    // assignment of that part would leave it, without the part in between.
    void SetToPart(const VTMatrix& src, const VTRect_<int>& rect, bool copy);

    VTMatrix Clone() const;
    // The clone made where the reference holds it, without a copy between.
    VTRef<VTMatrix> CloneRef() const;
    // m's clone, or none for a missing or empty matrix.
    static VTRef<VTMatrix> CloneRefOrNone(const VTMatrix* m);
    // The image as a matrix; none for a missing image or another kind.
    static VTMatrix* Of(VTImageData* image);
    void CopyTo(VTMatrix* dst) const;

    void SetMat(const cv::Mat& m);
    // Whether no other matrix shares these values, so that they may be
    // written in place (read as OpenCV counts: other threads may let go of
    // their copies meanwhile).
    bool HoldsValuesAlone() const;
    void CreateMat(int rows, int cols, int type);
    // Lays the matrix over a packed public image without copying it.
    void CreateMat(VTRef<CImageDataWrapper> wrapper);
    int UpdateMatInfo();
    int CalcBytesLength() const;
    int GetWidthStep() const;
    void SetOrientation(int exifOrientation);

    void CalcHashID() override;
    void SetHashID(const std::string& id);

    VTMatrix operator*(const VTMatrix& other) const;
    void Invert();

    // Builds out from a caller buffer of any public pixel format; the matrix
    // never points into the caller's buffer. bytesLength < 0 means the buffer
    // holds exactly the rows described (height * stride, 1.5 times that for
    // NV21 and NV12). errorCode: 0, -10002 (null bytes or out) or -10069.
    static void GetMatrixByBuffer(const unsigned char* bytes, int width, int height, int stride,
                                  ImagePixelFormat format, int& errorCode, int colourMode, VTMatrix* out,
                                  ColourChannelUsageType usage, int bytesLength = -1);
    // The packed-DIB and file forms of the image readers and writer (colour
    // mode 0 gray, 1 colour, 2 automatic); errorCode as the free functions
    // GetMatrixByDIB and ReadVTMatrixFromFile report it.
    static void GetMatrixByDIB(const void* dib, int dibSize, int& errorCode, int colourMode, VTMatrix* out);
    // Always a new matrix the caller owns, empty on failure.
    static VTMatrix* ReadVTMatrixFromFile(const char* path, int& errorCode, int colourMode);
    // Writes an image or PDF file chosen by the extension; 0 or the writer's error code.
    int WriteToFile(const char* path) const;

    // With allocate, buffer receives a new[] array the caller delete[]s.
    void ConvertToBuffer(unsigned char*& buffer, int& length, int& width, int& height, int& stride,
                         ImagePixelFormat& format, bool allocate) const;
    // *out receives a new image the caller owns; returns 0 or an error code.
    int ConvertToCImageData(basic_structures::CImageData** out) const;

    cv::Mat& GetMat() { return m_mat; }
    const cv::Mat& GetMat() const { return m_mat; }
    int rows() const { return m_mat.rows; }
    int cols() const { return m_mat.cols; }
    int channels() const { return m_mat.channels(); }
    int type() const { return m_mat.type(); }
    bool empty() const { return m_mat.empty(); }
    unsigned char* data() { return m_mat.data; }
    const unsigned char* data() const { return m_mat.data; }

    bool IsBinaryImage() const { return m_binary; }
    // Takes effect on the pixel format with the next UpdateMatInfo.
    void SetBinaryImage(bool binary) { m_binary = binary; }
    void SetImagePixelFormat(ImagePixelFormat format) { m_format = format; }

    bool IsValidColsRows() const;
    bool isValidPoint(int x, int y) const { return x >= 0 && x < m_mat.cols && y >= 0 && y < m_mat.rows; }

private:
    // Takes other's pixels as a copy of its own; this one is new.
    void cloneFrom(const VTMatrix& other);

    bool m_binary;
    cv::Mat m_mat;
    VTRef<CImageDataWrapper> m_wrapped;
};

// Whether the processor offers SSE2, as OpenCV reports it.
VT_API bool VTCheckHardwareSupportCPUSSE2();

}  // namespace veltrosan
