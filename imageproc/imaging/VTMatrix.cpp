#include "falvex/VTMatrix.h"

#include <algorithm>
#include <cstring>

#include "VTOpenCvGuard.h"
#include "falvex/VTMatrixDIB.h"
#include "imaging/TransformMatAllocator.h"
#include "ostrune/ExactTypeFirstCast.h"
#include "ostrune/VTHashAlgorithm.h"

namespace veltrosan {

VTMatrix::VTMatrix() : m_binary(false) {}

VTMatrix::VTMatrix(int rows, int cols, int type, int value, bool fill) : m_binary(false)
{
    RunOpenCvGuarded("VTMatrix", [&] {
        cv::Mat m(rows, cols, type);
        // A small byte image, such as the grids samplers make, is filled
        // as one block: setTo's dispatch costs more than such a fill.
        if (fill && m.type() == CV_8UC1 && m.isContinuous() && !m.empty() && m.total() <= 2048)
            std::memset(m.data, cv::saturate_cast<uchar>(value), m.total());
        else if (fill)
            m.setTo(cv::Scalar(value, 0, 0, 0));
        m_mat = m;
    });
    UpdateMatInfo();
}

VTMatrix::VTMatrix(const cv::Mat& m) : m_binary(false)
{
    RunOpenCvGuarded("VTMatrix", [&] { m_mat = m.clone(); });
    UpdateMatInfo();
}

VTMatrix::VTMatrix(const VTMatrix& other)
    : VTImageData(), m_binary(other.m_binary), m_mat(other.m_mat), m_wrapped(other.m_wrapped)
{
    UpdateMatInfo();
}

VTMatrix::VTMatrix(const VTMatrix& src, const VTRect_<int>& rect, bool copy) : m_binary(src.m_binary)
{
    SetToPart(src, rect, copy);
}

namespace {

// part becomes the header cv::Mat(whole, roi) makes, written into it: a
// crop per zone comes here, and a header in between, moved in and dropped,
// costs more than the part's own steps. whole may be part itself.
void ShareRoi(cv::Mat& part, const cv::Mat& whole, const cv::Rect& roi)
{
    if (whole.dims > 2) {
        part = whole(roi);
        return;
    }
    const bool inner = roi.width < whole.cols || roi.height < whole.rows;
    part = whole;
    const std::size_t elemSize = part.elemSize();
    part.data += roi.y * part.step[0] + roi.x * elemSize;
    part.rows = roi.height;
    part.cols = roi.width;
    if (inner)
        part.flags |= cv::Mat::SUBMATRIX_FLAG;
    part.step[1] = elemSize;
    part.updateContinuityFlag();
}

}  // namespace

void VTMatrix::SetToPart(const VTMatrix& src, const VTRect_<int>& rect, bool copy)
{
    const int W = src.m_mat.cols;
    const int H = src.m_mat.rows;
    const int x = std::max(rect.x, 0);
    const int w = (rect.x + rect.width > W ? W - rect.x : rect.width) + std::min(rect.x, 0);
    const int y = std::max(rect.y, 0);
    const int h = (rect.y + rect.height > H ? H - rect.y : rect.height) + std::min(rect.y, 0);
    // A rectangle outside the source leaves the matrix empty.
    VTRef<CImageDataWrapper> wrapped;
    m_binary = src.m_binary;
    if (w > 0 && h > 0 && x < W && y < H) {
        const cv::Rect roi(x, y, w, h);
        if (copy) {
            m_mat = src.m_mat(roi).clone();
        } else {
            wrapped = src.m_wrapped;
            ShareRoi(m_mat, src.m_mat, roi);
        }
    } else {
        m_mat = cv::Mat();
    }
    m_wrapped = std::move(wrapped);
    UpdateMatInfo();
}

VTMatrix::VTMatrix(VTRef<CImageDataWrapper> wrapper) : m_binary(false)
{
    CreateMat(wrapper);
    UpdateMatInfo();
}

VTMatrix::~VTMatrix()
{
    // The pixels belong to cv::Mat or to the wrapped image, never to
    // CImageData. The matrix's own destructor releases them: a release here
    // first would only be repeated there.
    m_bytes = nullptr;
}

VTMatrix& VTMatrix::operator=(const VTMatrix& other)
{
    if (this == &other)
        return *this;
    m_mat = other.m_mat;
    m_wrapped = other.m_wrapped;
    m_binary = other.m_binary;
    UpdateMatInfo();
    return *this;
}

namespace {

// cv::Mat::empty without the library call: every new matrix asks it.
bool IsEmptyMat(const cv::Mat& m)
{
    if (!m.data || m.dims == 0)
        return true;
    return m.dims <= 2 ? static_cast<std::size_t>(m.rows) * m.cols == 0 : m.total() == 0;
}

// cv::Mat::clone for a small continuous matrix (the 3x3 transforms every
// stage copies) without OpenCV's generic array dispatch.
cv::Mat cloneMat(const cv::Mat& m)
{
    constexpr std::size_t kSmall = 4096;
    if (m.dims != 2 || !m.isContinuous() || IsEmptyMat(m))
        return m.clone();
    const std::size_t bytes = static_cast<std::size_t>(m.rows) * m.cols * m.elemSize();
    if (bytes > kSmall)
        return m.clone();
    cv::Mat copy;
    if (m.rows == 3 && m.cols == 3 && m.type() == CV_64FC1) {
        CreateTransformMat(copy);
    } else {
        copy.allocator = TransformMatAllocator();
        copy.create(m.rows, m.cols, m.type());
    }
    std::memcpy(copy.data, m.data, bytes);
    return copy;
}

}  // namespace

void VTMatrix::cloneFrom(const VTMatrix& other)
{
    // A transform is copied straight into this matrix's own header: no
    // header is built, moved in and dropped for it.
    const cv::Mat& from = other.m_mat;
    if (!m_mat.data && !m_mat.u && from.rows == 3 && from.cols == 3 && from.type() == CV_64FC1 &&
        from.isContinuous()) {
        CreateTransformMat(m_mat);
        const double* values = from.ptr<double>();
        std::copy(values, values + 9, m_mat.ptr<double>());
    } else {
        m_mat = cloneMat(from);
    }
    m_binary = other.m_binary;
    UpdateMatInfo();
}

VTMatrix VTMatrix::Clone() const
{
    VTMatrix copy;
    copy.cloneFrom(*this);
    return copy;
}

VTRef<VTMatrix> VTMatrix::CloneRef() const
{
    VTRef<VTMatrix> copy = MakeRef<VTMatrix>();
    copy->cloneFrom(*this);
    return copy;
}

VTRef<VTMatrix> VTMatrix::CloneRefOrNone(const VTMatrix* m)
{
    return m != nullptr && !m->empty() ? m->CloneRef() : VTRef<VTMatrix>();
}

VTMatrix* VTMatrix::Of(VTImageData* image)
{
    // Nearly every image is a plain matrix.
    return ExactTypeFirstCast<VTMatrix>(image);
}

void VTMatrix::CopyTo(VTMatrix* dst) const
{
    if (!dst || dst == this)
        return;
    dst->m_mat.release();
    dst->m_mat = m_mat.clone();
    dst->m_binary = m_binary;
    dst->UpdateMatInfo();
}

void VTMatrix::SetMat(const cv::Mat& m)
{
    m_mat = m;
    UpdateMatInfo();
}

bool VTMatrix::HoldsValuesAlone() const
{
    return m_mat.u && __atomic_load_n(&m_mat.u->refcount, __ATOMIC_ACQUIRE) == 1 && m_mat.isContinuous();
}

void VTMatrix::CreateMat(int rows, int cols, int type)
{
    RunOpenCvGuarded("CreateMat", [&] {
        m_mat.create(rows, cols, type);
        m_mat.setTo(cv::Scalar::all(0));
    });
    UpdateMatInfo();
}

void VTMatrix::CreateMat(VTRef<CImageDataWrapper> wrapper)
{
    if (!wrapper || !wrapper->GetImageData())
        return;
    const basic_structures::CImageData* image = wrapper->GetImageData();
    const int type = image->GetImagePixelFormat() == IPF_BGR24 ? CV_8UC3 : CV_8UC1;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const long long needed = static_cast<long long>(width) * height * CV_ELEM_SIZE(type);
    // The image must be packed and hold every row the matrix will read.
    if (width <= 0 || height <= 0 || !image->GetBytes() || image->GetBytesLength() < needed)
        return;
    m_binary = image->GetImagePixelFormat() == IPF_BINARY8;
    m_mat = cv::Mat(height, width, type, const_cast<unsigned char*>(image->GetBytes()));
    m_orientation = image->GetOrientation();
    SetImageTag(image->GetImageTag());
    m_wrapped = wrapper;
    UpdateMatInfo();
}

namespace {

// Rows of whole 32-bit words, or of the matrix's stride where that is less;
// one-bit formats hold 32 pixels a word.
int BytesLengthOf(const cv::Mat& m, ImagePixelFormat format, int widthStep)
{
    const long long rows = m.rows;
    const long long cols = m.cols;
    if (format == IPF_BINARY || format == IPF_BINARY_INVERTED)
        return static_cast<int>(rows * (((cols + 31) / 32) * 4));
    const long long bits = static_cast<long long>(m.elemSize1()) * 8 * m.channels();
    // Whole columns divide as unsigned values; a matrix of more than two
    // dimensions has none (-1).
    long long rowSize;
    if (cols >= 0) {
        const unsigned long long rowBits = static_cast<unsigned long long>(cols * bits);
        rowSize = static_cast<long long>(((rowBits + 7) / 8 + 3) / 4 * 4);
    } else {
        rowSize = ((cols * bits + 7) / 8 + 3) / 4 * 4;
    }
    if (widthStep < rowSize)
        rowSize = widthStep;
    return static_cast<int>(rows * rowSize);
}

}  // namespace

int VTMatrix::GetWidthStep() const
{
    return IsEmptyMat(m_mat) ? 0 : static_cast<int>(m_mat.step[0]);
}

int VTMatrix::UpdateMatInfo()
{
    // A transform (3x3 doubles, which every stage makes and copies) has rows
    // of a known size: OpenCV's size queries are left to images.
    constexpr int kSide = 3;
    if (m_mat.data && m_mat.dims == 2 && m_mat.rows == kSide && m_mat.cols == kSide && m_mat.type() == CV_64FC1) {
        m_bytes = m_mat.data;
        m_width = kSide;
        m_height = kSide;
        m_stride = static_cast<int>(m_mat.step[0]);
        const bool oneBit = m_format == IPF_BINARY || m_format == IPF_BINARY_INVERTED;
        m_bytesLength = kSide * (oneBit ? (kSide + 31) / 32 * 4 : kSide * static_cast<int>(sizeof(double)));
        return m_bytesLength;
    }
    // Every new matrix comes here: the stride is asked of OpenCV once.
    const int widthStep = GetWidthStep();
    m_bytes = m_mat.data;
    m_width = m_mat.cols;
    m_height = m_mat.rows;
    m_stride = widthStep;
    if (m_mat.type() == CV_8UC1)
        m_format = m_binary ? IPF_BINARY8 : IPF_GRAYSCALE;
    else if (m_mat.type() == CV_8UC3)
        m_format = IPF_BGR24;
    m_bytesLength = BytesLengthOf(m_mat, m_format, widthStep);
    return m_bytesLength;
}

int VTMatrix::CalcBytesLength() const
{
    return BytesLengthOf(m_mat, m_format, GetWidthStep());
}

void VTMatrix::SetOrientation(int exifOrientation)
{
    switch (exifOrientation) {
    case 3:
        m_orientation = 180;
        break;
    case 6:
        m_orientation = 90;
        break;
    case 8:
        m_orientation = 270;
        break;
    default:
        m_orientation = 0;
        break;
    }
}

void VTMatrix::CalcHashID()
{
    if (HasHashId())
        return;
    long long length = CalcBytesLength();
    // A view near the end of its parent must not hash past the parent's memory.
    if (m_mat.data && m_mat.datalimit)
        length = std::min<long long>(length, m_mat.datalimit - m_mat.data);
    if (!m_mat.data)
        length = 0;
    const std::string id = VTHashAlgorithm::Generate_BKDRHash(m_mat.data, static_cast<unsigned>(length));
    if (!id.empty())
        SetHashIdText(id);
}

void VTMatrix::SetHashID(const std::string& id)
{
    if (id.empty() || HasHashId())
        return;
    SetHashIdText(id);
}

VTMatrix VTMatrix::operator*(const VTMatrix& other) const
{
    VTMatrix product;
    RunOpenCvGuarded("VTMatrix::operator*", [&] { product.m_mat = cv::Mat(m_mat * other.m_mat); });
    product.UpdateMatInfo();
    return product;
}

void VTMatrix::Invert()
{
    RunOpenCvGuarded("Invert", [&] {
        cv::Mat inverse;
        inverse.allocator = TransformMatAllocator();
        cv::invert(m_mat, inverse, cv::DECOMP_LU);
        m_mat = inverse;
    });
    UpdateMatInfo();
}

void VTMatrix::GetMatrixByDIB(const void* dib, int dibSize, int& errorCode, int colourMode, VTMatrix* out)
{
    veltrosan::GetMatrixByDIB(dib, dibSize, errorCode, colourMode, out);
}

VTMatrix* VTMatrix::ReadVTMatrixFromFile(const char* path, int& errorCode, int colourMode)
{
    return veltrosan::ReadVTMatrixFromFile(path, errorCode, colourMode);
}

int VTMatrix::WriteToFile(const char* path) const
{
    return VTMatrixWriteToFile(*this, path);
}

bool VTMatrix::IsValidColsRows() const
{
    return m_mat.cols >= 1 && m_mat.cols <= 99999 && m_mat.rows >= 1 && m_mat.rows <= 99999;
}

bool VTCheckHardwareSupportCPUSSE2()
{
    return cv::checkHardwareSupport(CV_CPU_SSE2);
}

}  // namespace veltrosan
