/*
 * Makes deep copies of text result records and frees them again. CopyTextResult builds a record
 * from its parts: byte arrays, texts, localization, details and extended results, each newly
 * allocated. FreeTextResult releases the same parts, so a pointer field added to a record needs a
 * line in both the copy and the free function. Lengths and counts are set to agree with what was
 * really copied. The details object is chosen by the record's format, not by the type of the
 * source object.
 */
#include "strigon/TextResult.h"

#include <cstring>

#include "falvex/BarcodeFormats.h"

namespace veltrosan {
namespace kjq {

namespace {

// The UTF-8 encoding of U+FEFF; CopyTextResult strips it from the front of a text.
constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

enum class DetailsKind { kNone, kOneD, kQR, kPDF417, kDataMatrix, kAztec };

DetailsKind DetailsKindOf(ALGBarcodeFormat format)
{
    // The whole value is compared, not its single bits: BF_QR_CODE combined with BF_PDF417 matches
    // no case and gets kNone.
    switch (format) {
    case BF_CODE_39: case BF_CODE_128: case BF_CODE_93: case BF_CODABAR: case BF_ITF: case BF_EAN_13:
    case BF_EAN_8: case BF_UPC_A: case BF_UPC_E: case BF_INDUSTRIAL_25: case BF_CODE_39_EXTENDED:
    case BF_MSI_CODE: case BF_CODE_11: case BF_ONED: case BF_CODE_32: case BF_MATRIX_25:
        return DetailsKind::kOneD;
    case BF_QR_CODE:
        return DetailsKind::kQR;
    case BF_PDF417:
        return DetailsKind::kPDF417;
    case BF_DATAMATRIX:
        return DetailsKind::kDataMatrix;
    case BF_AZTEC:
        return DetailsKind::kAztec;
    default:
        return DetailsKind::kNone;
    }
}

template <typename Details>
CBarcodeDetails* CopyOrDefault(const CBarcodeDetails* source)
{
    // The cast also gives null for a null source, so a missing source and one of another type both
    // lead to a default object.
    if (const auto* typed = dynamic_cast<const Details*>(source))
        return new Details(*typed);
    return new Details();
}

// length bytes and a final 0, or null for a length of 0 or less.
template <typename Byte>
Byte* CopyTerminated(const Byte* source, int length)
{
    if (length <= 0 || !source)
        return nullptr;
    // The addition is done in size_t, so a length of INT_MAX does not overflow. The final 0 is not
    // counted in the length the records store.
    Byte* copy = new Byte[static_cast<std::size_t>(length) + 1];
    std::memcpy(copy, source, static_cast<std::size_t>(length));
    copy[length] = 0;
    return copy;
}

char* CopyText(const char* text)
{
    // Null stays null, but an empty text gets its own one-byte copy, whereas CopyTerminated gives
    // null for length 0.
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

tagExtendedResult* CopyExtendedResult(const tagExtendedResult& source)
{
    tagExtendedResult* copy = new tagExtendedResult();
    copy->kind = source.kind;
    copy->format = source.format;
    // formatName is taken over as it is, not duplicated, and FreeExtendedResult does not release
    // it.
    copy->formatName = source.formatName;
    std::memcpy(copy->reservedWord, source.reservedWord, sizeof copy->reservedWord);
    copy->confidence = source.confidence;
    copy->reservedInt = source.reservedInt;
    copy->bytes = CopyTerminated(source.bytes, source.bytesLength);
    // The length follows the copy: a source with length 5 but null bytes becomes null with length
    // 0, so readers can rely on the pair.
    copy->bytesLength = copy->bytes ? source.bytesLength : 0;
    copy->accompanyingText = CopyTerminated(source.accompanyingText, source.accompanyingTextLength);
    copy->accompanyingTextLength = copy->accompanyingText ? source.accompanyingTextLength : 0;
    // Missing details stay missing in an extended result, while CopyTextResult creates default
    // ones for a format that has a details type.
    copy->details = source.details ? CreateRecordDetails(source.format, source.details) : nullptr;
    const int modules = source.samplingWidth * source.samplingHeight;
    if (source.samplingImage && source.samplingWidth > 0 && source.samplingHeight > 0) {
        // One byte is copied per module, so a 21 x 21 image takes 441 bytes.
        copy->samplingImage = new unsigned char[static_cast<std::size_t>(modules)];
        std::memcpy(copy->samplingImage, source.samplingImage, static_cast<std::size_t>(modules));
        copy->samplingWidth = source.samplingWidth;
        copy->samplingHeight = source.samplingHeight;
        copy->clarity = source.clarity;
    } else {
        // Without an image there is nothing to rate: clarity becomes -1 whatever the source held,
        // and the source's width and height are not taken over.
        copy->clarity = -1;
    }
    return copy;
}

void FreeExtendedResult(tagExtendedResult* record)
{
    if (!record)
        return;
    // Each delete matches the allocation in CopyExtendedResult: new[] for the arrays, plain new
    // for details and the record. Parts that were not copied are null, which delete accepts.
    delete[] record->bytes;
    delete[] record->accompanyingText;
    delete record->details;
    delete[] record->samplingImage;
    delete record;
}

}  // namespace

// The caller owns the object returned. The format decides its type: a source with QR details and
// the format BF_PDF417 gives default PDF417 details, and a format without a details type gives
// null even when source is set.
CBarcodeDetails* CreateRecordDetails(ALGBarcodeFormat format, const CBarcodeDetails* source)
{
    switch (DetailsKindOf(format)) {
    case DetailsKind::kOneD:
        return CopyOrDefault<COneDCodeDetails>(source);
    case DetailsKind::kQR:
        return CopyOrDefault<CQRCodeDetails>(source);
    case DetailsKind::kPDF417:
        return CopyOrDefault<CPDF417Details>(source);
    case DetailsKind::kDataMatrix:
        return CopyOrDefault<CDataMatrixDetails>(source);
    case DetailsKind::kAztec:
        return CopyOrDefault<CAztecDetails>(source);
    case DetailsKind::kNone:
        break;
    }
    return nullptr;
}

void CopyLocalizationResult(const tagLocalizationResult* source, tagLocalizationResult** out)
{
    if (!out)
        return;
    *out = nullptr;
    if (!source)
        return;
    // This copies the pointers too, so the two records share their texts until the next lines
    // replace them. A pointer left shared would be deleted once for each record by
    // FreeLocalizationResult.
    tagLocalizationResult* copy = new tagLocalizationResult(*source);
    copy->regionName = CopyText(source->regionName);
    copy->documentName = CopyText(source->documentName);
    copy->accompanyingText = CopyTerminated(source->accompanyingText, source->accompanyingTextLength);
    copy->accompanyingTextLength = copy->accompanyingText ? source->accompanyingTextLength : 0;
    *out = copy;
}

void CopyTextResult(const tagTextResult* source, tagTextResult** out)
{
    if (!out)
        return;
    *out = nullptr;
    if (!source)
        return;
    tagTextResult* copy = new tagTextResult();
    copy->format = source->format;
    copy->formatName = source->formatName;
    std::memcpy(copy->reservedWord, source->reservedWord, sizeof copy->reservedWord);
    copy->isDpm = source->isDpm;
    copy->isMirrored = source->isMirrored;
    copy->bytes = CopyTerminated(source->bytes, source->bytesLength);
    copy->bytesLength = copy->bytes ? source->bytesLength : 0;
    // A text of the bare mark is kept whole: stripping it would leave
    // nothing to tell the reading apart from an empty one.
    const char* text = source->text ? source->text : "";
    // The text must be longer than the mark's 3 bytes: EF BB BF 41 is copied as "A". Only the text
    // is stripped; the bytes copied above keep the mark.
    if (std::strlen(text) > sizeof kByteOrderMark && std::memcmp(text, kByteOrderMark, sizeof kByteOrderMark) == 0)
        text += sizeof kByteOrderMark;
    // A null text was replaced above, so copy->text is never null, while a null exceptionText
    // stays null.
    copy->text = CopyText(text);
    copy->exceptionText = CopyText(source->exceptionText);
    // Packed fields are not aligned: go through a local, never their address.
    tagLocalizationResult* localization = nullptr;
    CopyLocalizationResult(source->localization, &localization);
    copy->localization = localization;
    copy->details = CreateRecordDetails(copy->format, source->details);
    if (source->extendedCount > 0 && source->extended) {
        copy->extendedCount = source->extendedCount;
        // The trailing parentheses set all entries to null before the loop fills them. Null
        // entries of the source keep their place, so indexes match between the two records.
        copy->extended = new tagExtendedResult*[static_cast<std::size_t>(source->extendedCount)]();
        for (int i = 0; i < source->extendedCount; ++i)
            copy->extended[i] = source->extended[i] ? CopyExtendedResult(*source->extended[i]) : nullptr;
    }
    *out = copy;
}

void FreeLocalizationResult(tagLocalizationResult** record)
{
    if (!record || !*record)
        return;
    delete[] (*record)->documentName;
    delete[] (*record)->regionName;
    delete[] (*record)->accompanyingText;
    delete *record;
    *record = nullptr;
}

void FreeTextResult(tagTextResult** record)
{
    if (!record || !*record)
        return;
    tagTextResult* r = *record;
    // Entries may be null, which FreeExtendedResult accepts. They have to go before the array that
    // holds their pointers is deleted below.
    for (int i = 0; r->extended && i < r->extendedCount; ++i)
        FreeExtendedResult(r->extended[i]);
    delete r->details;
    delete[] r->extended;
    delete[] r->bytes;
    delete[] r->text;
    delete[] r->exceptionText;
    tagLocalizationResult* localization = r->localization;
    FreeLocalizationResult(&localization);
    delete r;
    *record = nullptr;
}

void FreeInnerTextResult(tagTextResult** record) { FreeTextResult(record); }

int FreeTextResults(tagTextResultArray** results)
{
    if (!results || !*results)
        return 0;
    tagTextResultArray* array = *results;
    // The array owns its records: each is freed and its slot set to null before the slots
    // themselves are deleted. A null records pointer skips the loop whatever count says.
    for (int i = 0; array->records && i < array->count; ++i)
        FreeTextResult(&array->records[i]);
    delete[] array->records;
    delete array;
    *results = nullptr;
    return 0;
}

}  // namespace kjq
}  // namespace veltrosan
