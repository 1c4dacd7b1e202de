// The records the reader core hands out: from the graph's decoded barcodes
// and from decoder results, with their bytes, details and the transform
// from the decoded page back to the stored one.
#include "api/BarcodeReaderCore.h"

#include <algorithm>
#include <cstring>

#include "api/BarcodeFormatNames.h"
#include "api/ClampConfidence.h"
#include "falvex/BarcodeFormats.h"
#include "falvex/VTTransform.h"
#include "sections/BarcodeResultClarity.h"
#include "sections/BarcodeResultCommonInfo.h"
#include "strigon/DecodedBarcodeElement.h"

namespace veltrosan {
namespace kjq {

namespace {

// Size of the standard bitmap info header; CalTransformMatrix reads the width at offset 4 and the
// height at offset 8 within it.
constexpr int kDibHeaderSize = 40;

// The caller owns the copy and must release it with delete[]. An empty text still gives a buffer,
// holding just the terminator.
char* NewText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Any format with a bit inside the BF_ONED mask becomes the whole group; other formats pass
// unchanged. Localization records carry this group, while the text and extended records keep the
// exact format.
ALGBarcodeFormat CollapseOneD(ALGBarcodeFormat format)
{
    return (format & BF_ONED) ? static_cast<ALGBarcodeFormat>(BF_ONED) : format;
}

// Copies through memcpy because the header may start at any address, where a direct int read could
// be misaligned. The value is taken in the machine's own byte order.
int ReadInt32(const unsigned char* bytes)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A 3x3 matrix stored row by row; it leaves every point where it is.
constexpr std::array<double, 9> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Builds one record with its localization and a single extended result, all from plain new, and
// passes ownership to the caller. The buffers belong to their own structures: bytes and details
// are made twice, so the record and its extended result share neither.
tagTextResult* RecordOfElement(const intermediate_results::CDecodedBarcodeElement& element,
                               const std::string& regionName, const std::string& documentName)
{
    const ALGBarcodeFormat format = element.GetFormat();
    const unsigned char* elementBytes = element.GetBytes();
    // A null pointer or a negative length counts as no bytes, which skips both byte copies below.
    const int byteCount = elementBytes ? std::max(0, element.GetBytesLength()) : 0;

    auto* localization = new tagLocalizationResult();
    // The group is stored here, whereas the extended result further down gets the exact format.
    localization->format = CollapseOneD(format);
    localization->formatName = GetBarcodeFormatString(localization->format);
    const basic_structures::CQuadrilateral quad = element.GetLocation();
    int* corners[8] = {&localization->x1, &localization->y1, &localization->x2, &localization->y2,
                       &localization->x3, &localization->y3, &localization->x4, &localization->y4};
    for (int k = 0; k < 4; ++k) {
        *corners[2 * k] = quad.points[k].x;
        *corners[2 * k + 1] = quad.points[k].y;
    }
    localization->angle = element.GetAngle();
    localization->moduleSize = element.GetModuleSize();
    localization->regionName = NewText(regionName);
    localization->documentName = NewText(documentName);
    localization->coordinateType = 1;
    localization->confidence = ClampConfidence(element.GetConfidence());
    std::memcpy(localization->transform, kIdentity.data(), sizeof kIdentity);

    auto* extended = new tagExtendedResult();
    extended->format = format;
    extended->formatName = GetBarcodeFormatString(format);
    extended->confidence = localization->confidence;
    if (byteCount > 0) {
        // One byte more than the data, for a closing zero that bytesLength does not count: 5 bytes
        // of data take a buffer of 6.
        extended->bytes = new unsigned char[static_cast<std::size_t>(byteCount) + 1];
        std::memcpy(extended->bytes, elementBytes, static_cast<std::size_t>(byteCount));
        extended->bytes[byteCount] = 0;
        extended->bytesLength = byteCount;
    }
    extended->details = CreateRecordDetails(format, element.GetDetails());
    // Stays at -1 because no clarity is calculated for graph elements.
    extended->clarity = -1;

    auto* record = new tagTextResult();
    record->format = format;
    record->formatName = extended->formatName;
    std::string text = element.GetText() ? element.GetText() : "";
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    record->text = NewText(text);
    if (byteCount > 0) {
        record->bytes = new unsigned char[static_cast<std::size_t>(byteCount) + 1];
        // Copies from the extended result instead of the element, so the closing zero comes along
        // with the data.
        std::memcpy(record->bytes, extended->bytes, static_cast<std::size_t>(byteCount) + 1);
        record->bytesLength = byteCount;
    }
    record->localization = localization;
    record->details = CreateRecordDetails(format, element.GetDetails());
    record->extendedCount = 1;
    record->extended = new tagExtendedResult*[1]{extended};
    record->isDpm = element.IsDPM() ? 1 : 0;
    record->isMirrored = element.IsMirrored() ? 1 : 0;
    return record;
}

// The details record of the result's own format, by the records' rule.
CBarcodeDetails* DetailsOfResult(zxing::Result& result, ALGBarcodeFormat format)
{
    // Declared outside the branches because source may point to it until CreateRecordDetails has
    // run.
    COneDCodeDetails oneD;
    const CBarcodeDetails* source = nullptr;
    // One-dimensional formats are tested as a mask, the others by equality. A format that matches
    // no branch leaves source null, and the null is handed on.
    if (format & BF_ONED) {
        CopyOneDResultDetails(result, oneD);
        source = &oneD;
    } else if (format == BF_QR_CODE) {
        source = &result.getQRCodeDetails();
    } else if (format == BF_PDF417) {
        source = &result.getPDF417Details();
    } else if (format == BF_DATAMATRIX) {
        source = &result.getDataMatrixDetails();
    } else if (format == BF_AZTEC) {
        source = &result.getAztecDetails();
    }
    return CreateRecordDetails(format, source);
}

// Unlike NewText, gives null for an empty text. The length written leaves out the terminator, so
// "AB" gives 2 and a buffer of 3 bytes.
char* NewBytesText(const std::string& text, int& length)
{
    length = static_cast<int>(text.size());
    if (text.empty())
        return nullptr;
    return NewText(text);
}

// Builds one reading of a result. ConvertBarcodeResult passes kind 0 for the raw bytes, 1 for the
// full bytes and 2 for a candidate. The bytes, confidence and accompanying text are parameters
// because a candidate takes some of them from its parent result.
tagExtendedResult* ExtendedOfResult(zxing::Result& result, int kind, int confidence, zxing::Result::Bytes bytes,
                                    const std::string& accompanying)
{
    auto* extended = new tagExtendedResult();
    extended->kind = kind;
    extended->format = result.getBarcodeFormat();
    extended->formatName = GetBarcodeFormatString(extended->format);
    extended->confidence = confidence;
    if (bytes && bytes->size() > 0) {
        const std::size_t size = static_cast<std::size_t>(bytes->size());
        extended->bytesLength = bytes->size();
        extended->bytes = new unsigned char[size + 1];
        std::memcpy(extended->bytes, bytes->data(), size);
        extended->bytes[size] = 0;
    }
    extended->accompanyingText = NewBytesText(accompanying, extended->accompanyingTextLength);
    extended->details = DetailsOfResult(result, extended->format);
    // Replaced only for the standard reading, and only when its sampling grid is present and the
    // options ask for clarity.
    extended->clarity = -1;
    return extended;
}

}  // namespace

// Appends to the list without clearing it, so records from several calls can gather in one list.
// Empty outputs, atoms without a region and regions of other types are passed over.
void BarcodeReaderCore::ConvertDecodedBarcodeElement(const std::deque<VTRef<VTTaskOutput>>& outputs,
                                                     TextResultList& out) const
{
    for (const VTRef<VTTaskOutput>& output : outputs) {
        if (!output)
            continue;
        const VTRef<VTRegionObject>& target = output->GetTargetRegion();
        for (int j = 0; j < output->GetResultCount(); ++j) {
            VTRef<VTTaskOutputAtomResult> atom = output->GetTaskResult(j);
            const VTRegionObject* region = atom ? atom->GetRegion().get() : nullptr;
            if (!region || region->GetRegionType() != ROET_DECODED_BARCODE)
                continue;
            const auto* element = dynamic_cast<const intermediate_results::CDecodedBarcodeElement*>(region);
            if (!element)
                continue;
            // The region's own name wins; the name of the output's target region is used only when
            // the own one is empty and a target exists.
            const std::string& regionName = !region->GetTargetROIDefName().empty() || !target
                                                ? region->GetTargetROIDefName()
                                                : target->GetTargetROIDefName();
            out.push_back(RecordOfElement(*element, regionName, m_documentName));
        }
    }
}

// Both outputs are reset before the test, so a false return always leaves null and 0. On success
// the caller owns the buffer, which has a closing zero beyond the given length.
bool BarcodeReaderCore::GetResultRawBytes(const zxing::Result& result, unsigned char*& bytes, int& length)
{
    const zxing::Result::Bytes raw = result.getRawBytes();
    bytes = nullptr;
    length = 0;
    if (!raw || raw->size() == 0)
        return false;
    const std::size_t size = static_cast<std::size_t>(raw->size());
    length = raw->size();
    bytes = new unsigned char[size + 1];
    std::memcpy(bytes, raw->data(), size);
    bytes[size] = 0;
    return true;
}

// Turns each recognised result into a record that owns its localization and a list of extended
// readings: the standard one first, then the full bytes if there are some, then the candidates.
// Width and height matter only for percent coordinates.
void BarcodeReaderCore::ConvertBarcodeResult(const std::vector<VTRef<zxing::Result>>& results, TextResultList& out,
                                             int width, int height) const
{
    // Drops the pointers without freeing the records, so the caller must not pass a list that
    // still owns some.
    out.clear();
    const bool percent = m_options && m_options->getResultCoordinateType() == 2;
    for (const VTRef<zxing::Result>& held : results) {
        if (!held || held->getIsUnrecognized())
            continue;
        zxing::Result& result = *held;
        const ALGBarcodeFormat format = result.getBarcodeFormat();
        const int confidence = ClampConfidence(result.getConfScore());

        auto* localization = new tagLocalizationResult();
        localization->stage = 32;
        localization->format = CollapseOneD(format);
        localization->formatName = GetBarcodeFormatString(localization->format);
        localization->angle = result.getAngle();
        localization->moduleSize = result.getModuleSize();
        // A decoder result names neither its region nor its document.
        localization->regionName = NewText("");
        localization->documentName = NewText(m_documentName);
        localization->coordinateType = percent ? 2 : 1;
        localization->confidence = confidence;
        int* corners[8] = {&localization->x1, &localization->y1, &localization->x2, &localization->y2,
                           &localization->x3, &localization->y3, &localization->x4, &localization->y4};
        const zxing::Result::Points& points = result.getResultPoints();
        // A result may have fewer than four points, or null ones; those corners are simply not
        // written.
        for (std::size_t k = 0; k < 4 && k < points.size(); ++k) {
            if (!points[k])
                continue;
            float x = points[k]->getX(), y = points[k]->getY();
            // Turns pixels into percent of the image, then the cast below cuts the fraction. At
            // width 640, x = 320 gives 50 and x = 213 gives 33.28, stored as 33.
            if (percent && width > 0 && height > 0) {
                x = x / static_cast<float>(width) * 100.0f;
                y = y / static_cast<float>(height) * 100.0f;
            }
            *corners[2 * k] = static_cast<int>(x);
            *corners[2 * k + 1] = static_cast<int>(y);
        }
        localization->accompanyingText =
            NewBytesText(result.getAccompanyText(), localization->accompanyingTextLength);
        std::memcpy(localization->transform, kIdentity.data(), sizeof kIdentity);

        std::vector<tagExtendedResult*> extended;
        tagExtendedResult* standard =
            ExtendedOfResult(result, 0, confidence, result.getRawBytes(), result.getAccompanyText());
        if (VTRef<zxing::BitMatrix> grid = result.getSamplingResult()) {
            const int w = static_cast<int>(grid->getWidth()), h = static_cast<int>(grid->getHeight());
            if (w > 0 && h > 0) {
                // One byte for each module, row by row, with 0 for a set module and 1 for a clear
                // one. In a grid 21 wide, the module at x = 2, y = 1 lands at index 23.
                standard->samplingImage = new unsigned char[static_cast<std::size_t>(w) * h];
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        standard->samplingImage[static_cast<std::size_t>(y) * w + x] = grid->get(x, y) ? 0 : 1;
                standard->samplingWidth = w;
                standard->samplingHeight = h;
                // Tested inside the size check, so clarity is worked out only for a result whose
                // sampling grid is not empty.
                if (m_options && m_options->getReturnBarcodeZoneClarity() != 0)
                    standard->clarity = CalcBarcodeResultClarity(result);
            }
        }
        // Must stay the first entry: the order tells readers of the array which reading the
        // record's own format and bytes repeat.
        extended.push_back(standard);
        if (result.getFullBytes() && result.getFullBytes()->size() > 0)
            extended.push_back(ExtendedOfResult(result, 1, result.getConfScore(), result.getFullBytes(),
                                                result.getAccompanyText()));
        // A candidate brings its own bytes, format and details, but the confidence and
        // accompanying text are those of the main result.
        for (const VTRef<zxing::Result>& candidate : result.getCandidateResults()) {
            if (!candidate)
                continue;
            tagExtendedResult* reading = ExtendedOfResult(*candidate, 2, result.getConfScore(),
                                                          candidate->getRawBytes(), result.getAccompanyText());
            extended.push_back(reading);
        }

        auto* record = new tagTextResult();
        record->format = standard->format;
        record->formatName = standard->formatName;
        std::string text = result.getText();
        // The text leaves as a C string, which would end at the first zero character. With zeros
        // removed, "A", zero, "B" reads as "AB" and not as "A".
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        record->text = NewText(text);
        if (standard->bytes) {
            record->bytesLength = standard->bytesLength;
            record->bytes = new unsigned char[static_cast<std::size_t>(standard->bytesLength) + 1];
            // The extra byte is the closing zero that ExtendedOfResult wrote after the data.
            std::memcpy(record->bytes, standard->bytes, static_cast<std::size_t>(standard->bytesLength) + 1);
        }
        record->localization = localization;
        record->details = DetailsOfResult(result, format);
        record->extendedCount = static_cast<int>(extended.size());
        // Never an array of length 0, since the standard reading is always in the list. Only the
        // pointers are copied; the readings now belong to the record.
        record->extended = new tagExtendedResult*[extended.size()];
        std::copy(extended.begin(), extended.end(), record->extended);
        record->isDpm = result.getIsDPM() ? 1 : 0;
        record->isMirrored = result.getIsMirrored() ? 1 : 0;
        out.push_back(record);
    }
}

// Finds the matrix that takes the four corners listed for the orientation to the corners of an
// upright or turned page. Orientations outside 2 to 8, a null or too short bitmap and a failed
// calculation all give the identity.
std::array<double, 9> BarcodeReaderCore::CalTransformMatrix(int orientation, const unsigned char* dib, int dibLength)
{
    std::array<double, 9> transform = kIdentity;
    if (orientation < 2 || orientation > 8 || !dib || dibLength < kDibHeaderSize)
        return transform;
    const int w = std::abs(ReadInt32(dib + 4));
    // A bitmap stored from the top row down has a negative height, hence the absolute value.
    const int h = std::abs(ReadInt32(dib + 8));
    using P = VTPoint_<int>;
    // One row for each orientation, starting with 2, which explains the index orientation - 2
    // below. The four points pair by position with those of the target page. For orientation 2 and
    // width 200, (200, 0) goes to (0, 0), so x becomes 200 - x and the matrix starts -1, 0, 200.
    const P sources[7][4] = {
        {P(w, 0), P(0, 0), P(0, h), P(w, h)}, {P(w, h), P(0, h), P(0, 0), P(w, 0)},
        {P(0, h), P(w, h), P(w, 0), P(0, 0)}, {P(0, 0), P(0, h), P(w, h), P(w, 0)},
        {P(0, h), P(0, 0), P(w, 0), P(w, h)}, {P(w, h), P(w, 0), P(0, 0), P(0, h)},
        {P(w, 0), P(w, h), P(0, h), P(0, 0)}};
    const P upright[4] = {P(0, 0), P(w, 0), P(w, h), P(0, h)};
    // Orientations 5 to 8 exchange the sides, so their target is h wide and w high. For
    // orientation 6 on a 200 by 100 page, (0, 100) goes to (0, 0) and (0, 0) goes to (100, 0).
    const P turned[4] = {P(0, 0), P(h, 0), P(h, w), P(0, w)};
    VTRef<VTMatrix> m =
        VTTransform::GetPerspectiveTransform(sources[orientation - 2], orientation <= 4 ? upright : turned, 4);
    if (!m || m->GetMat().rows < 3 || m->GetMat().cols < 3)
        return transform;
    cv::Mat values;
    // The reads below use at<double>, which is valid only on a matrix of doubles, so the elements
    // are converted whatever their type was.
    m->GetMat().convertTo(values, CV_64F);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            transform[static_cast<std::size_t>(r * 3 + c)] = values.at<double>(r, c);
    return transform;
}

}  // namespace kjq
}  // namespace veltrosan
