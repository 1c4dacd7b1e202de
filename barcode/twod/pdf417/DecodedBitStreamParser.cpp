/*
 * Turns the corrected codewords of one symbol into a byte string with its metadata. decode runs a
 * loop in which mode holds the control codeword last read and next the index behind it; the method
 * for that mode appends to out and returns the index where it stopped, and the codeword there
 * becomes the next mode. Text is first split into small values and then run through a sub-mode
 * machine, while digits come from big-number sums in base 900. Base-928 data take a path of their
 * own, from codewords to a bit string that DecodeCommon expands in one pass. A negative index or
 * an empty output makes decode return an empty reference.
 */
#include "twod/pdf417/DecodedBitStreamParser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "oned/DecodeCommon.h"
#include "twod/pdf417/Bigint.h"

namespace zxing {
namespace pdf417 {

using veltrosan::kjq::DecodeCommon;

namespace {

enum Control {
    // Codewords below this value carry data, so the parsers compare with it to tell data from
    // control codewords.
    TEXT_COMPACTION_MODE_LATCH = 900,
    BYTE_COMPACTION_MODE_LATCH = 901,
    NUMERIC_COMPACTION_MODE_LATCH = 902,
    MODE_SHIFT_TO_BYTE_COMPACTION_MODE = 913,
    LINKAGE_FLAG = 920,
    MACRO_PDF417_TERMINATOR = 922,
    BEGIN_MACRO_PDF417_OPTIONAL_FIELD = 923,
    BYTE_COMPACTION_MODE_LATCH_6 = 924,
    ECI_USER_DEFINED = 925,
    ECI_GENERAL_PURPOSE = 926,
    ECI_CHARSET = 927,
    BEGIN_MACRO_PDF417_CONTROL_BLOCK = 928,
    // Internal mode of base-928 composite data; no codeword has this value.
    BASE928_COMPOSITE = 929,
};

// Both tables are indexed directly by the sub-mode value, so their order must not change. Mixed
// has characters for 0 to 24 and Punct for 0 to 28; the values above are a space or switches,
// which decodeTextCompaction handles before or after the lookup.
const char MIXED_CHARS[25] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '&', '\r', '\t',
                              ',', ':', '#', '-', '.', '$', '/', '+', '%', '*', '=', '^'};
const char PUNCT_CHARS[29] = {';', '<', '>', '@', '[', '\\', ']', '_', '`', '~', '!', '\r', '\t', ',', ':',
                              '\n', '-', '.', '$', '/', '"', '|', '*', '(', ')', '?', '{', '}', '\''};

bool isECI(int v)
{
    return v == ECI_USER_DEFINED || v == ECI_GENERAL_PURPOSE || v == ECI_CHARSET;
}

// Codewords that end a run of Text, Byte or Numeric Compaction.
bool endsRun(int v)
{
    // The byte shift 913 is left out on purpose of the run logic: it belongs to the text around
    // it, and textCompaction consumes it together with its byte.
    return v == TEXT_COMPACTION_MODE_LATCH || v == BYTE_COMPACTION_MODE_LATCH || v == NUMERIC_COMPACTION_MODE_LATCH ||
           v == BYTE_COMPACTION_MODE_LATCH_6 || v == BEGIN_MACRO_PDF417_CONTROL_BLOCK ||
           v == BEGIN_MACRO_PDF417_OPTIONAL_FIELD || v == MACRO_PDF417_TERMINATOR || isECI(v);
}

struct Powers900 {
    // Entry k is 900 to the power k. The size fixes the longest group decodeBase900toBase10
    // accepts, so the limit of 16 there has to change with it.
    Veltrosan::Bigint values[16];
    Powers900()
    {
        values[0].set(1);
        for (int k = 1; k < 16; ++k) {
            values[k].copy(values[k - 1]);
            values[k].multiply(900);
        }
    }
};
const Powers900 sEXP900;

// The bit buffer of base-928 data ends here.
constexpr int kBase928MaxBits = 1600;

void appendSixBytes(std::string& out, std::uint64_t value)
{
    // Most significant byte first, and only the low 48 bits are written. The codewords 0, 0, 0, 1,
    // 0 give the value 900, or 0x384, and so the bytes 00 00 00 00 03 84.
    for (int j = 5; j >= 0; --j)
        out.push_back(static_cast<char>((value >> (8 * j)) & 0xFF));
}

// The two shift modes last for a single value; the machine then falls back to the mode remembered
// in prior.
enum class TextMode { Alpha, Lower, Mixed, Punct, AlphaShift, PunctShift };

}  // namespace

int DecodedBitStreamParser::decodeECI(const Codewords& codewords, int index, int count, int& eci)
{
    // The three designators cover adjoining ranges: 927 gives 0 to 899, 926 gives 900 to 810899
    // and 925 starts at 810900. The result therefore tells which designator was used. eci is left
    // as it was when -1 is returned.
    const int designator = codewords[static_cast<std::size_t>(index)].first;
    const int arguments = designator == ECI_GENERAL_PURPOSE ? 2 : 1;
    if (index + arguments >= count)
        return -1;
    // An argument has to be a data codeword; a control codeword in its place means the sequence is
    // broken.
    int a = codewords[static_cast<std::size_t>(index + 1)].first;
    if (a >= 900)
        return -1;
    if (designator == ECI_CHARSET) {
        eci = a;
    } else if (designator == ECI_USER_DEFINED) {
        // One argument: 925, 5 gives 810905.
        eci = 810900 + a;
    } else {
        int b = codewords[static_cast<std::size_t>(index + 2)].first;
        if (b >= 900)
            return -1;
        // Two arguments: 926, 1, 2 gives 900 * 2 + 2 = 1802.
        eci = 900 * (a + 1) + b;
    }
    return index + 1 + arguments;
}

veltrosan::VTRef<DecoderResult> DecodedBitStreamParser::decode(const Codewords& codewords, int ecLevel, int count,
                                                               bool isMicro, bool isComposite, bool)
{
    veltrosan::VTRef<DecoderResult> none;
    if (codewords.empty())
        return none;
    const int length = static_cast<int>(codewords.size());
    int start = isMicro ? 0 : 1;
    // The length descriptor counts itself, so a value of 5 means data at indexes 1 to 4. It is
    // then cut to the codewords present, because the loops below index up to end without another
    // check on the vector.
    int end = isMicro ? count : codewords[0].first;
    end = std::min(end, length);
    if (start >= end)
        return none;
    // Attached to the result even when no macro block fills it.
    auto metadata = veltrosan::MakeRef<PDF417ResultMetadata>();
    std::string out;
    bool composite = isComposite;
    int mode;
    int next;
    // A leading linkage flag marks the symbol as composite and is skipped, so the real mode is the
    // codeword after it. The local composite then differs from the isComposite argument, and only
    // the argument limits the loop to one pass.
    if (codewords[static_cast<std::size_t>(start)].first == LINKAGE_FLAG) {
        if (start + 1 >= end)
            return none;
        composite = true;
        mode = codewords[static_cast<std::size_t>(start + 1)].first;
        next = start + 2;
    } else {
        // With the argument set and no linkage flag, the codeword at start is not read as a mode
        // at all, since base-928 data begin at codeword 0.
        mode = isComposite ? static_cast<int>(BASE928_COMPOSITE) : codewords[static_cast<std::size_t>(start)].first;
        next = start + 1;
    }
    ECIDesignators designators;
    // The mode codeword itself lies inside the data, so a last data
    // codeword (or a malformed last control codeword) is still handled.
    while (next - 1 < end) {
        int index;
        switch (mode) {
        case BYTE_COMPACTION_MODE_LATCH:
        case BYTE_COMPACTION_MODE_LATCH_6:
            index = byteCompaction(mode, codewords, next, out, end, isMicro, composite);
            break;
        case NUMERIC_COMPACTION_MODE_LATCH:
            index = numericCompaction(codewords, next, out, end);
            break;
        case MODE_SHIFT_TO_BYTE_COMPACTION_MODE:
            // The shift needs one codeword behind it. Only its low eight bits go out, after which
            // the next codeword is read as a mode again.
            if (next >= end)
                return none;
            out.push_back(static_cast<char>(codewords[static_cast<std::size_t>(next)].first & 0xFF));
            index = next + 1;
            break;
        // These two are consumed inside decodeMacroBlock; met here they stand without the control
        // block they belong to, and the symbol is refused.
        case MACRO_PDF417_TERMINATOR:
        case BEGIN_MACRO_PDF417_OPTIONAL_FIELD:
            return none;
        case BEGIN_MACRO_PDF417_CONTROL_BLOCK:
            if (!decodeMacroBlock(codewords, next, *metadata, index, end))
                return none;
            break;
        case BASE928_COMPOSITE:
            // The return value is not needed: on failure out is still empty, and the check after
            // the loop returns none. index only has to be a value that lets the single pass
            // finish.
            decodeBase928(codewords, out, end);
            index = next;
            break;
        case TEXT_COMPACTION_MODE_LATCH:
            index = textCompaction(codewords, next, out, end);
            break;
        case ECI_USER_DEFINED:
        case ECI_GENERAL_PURPOSE:
        case ECI_CHARSET: {
            // The designator's arguments are not data; the ECI is recorded
            // and the bytes are passed on unconverted.
            int eci = -1;
            // next already points behind the designator, and decodeECI wants the designator
            // itself, hence the step back.
            index = decodeECI(codewords, next - 1, end, eci);
            if (index < 0)
                return none;
            // The offset is the output length so far, so the ECI is tied to the bytes appended
            // after this point.
            designators.push_back({static_cast<int>(out.size()), eci});
            break;
        }
        default:
            // No latch was read, so this codeword is data. Stepping back hands it to the parser
            // again; without that the first characters of a symbol that starts in its default mode
            // would be lost. The default is bytes for MicroPDF417 and text for PDF417.
            --next;
            if (isMicro)
                index = byteCompaction(mode, codewords, next, out, end, true, false);
            else
                index = textCompaction(codewords, next, out, end);
            break;
        }
        if (isComposite)
            break;
        // The parsers report failure as a negative index. This must come before index is used to
        // fetch the next mode.
        if (index < 0 || index > length)
            return none;
        if (index >= end)
            break;
        mode = codewords[static_cast<std::size_t>(index)].first;
        next = index + 1;
    }
    // A symbol that yields no bytes counts as undecoded, even when a macro block filled the
    // metadata.
    if (out.empty())
        return none;
    auto result = veltrosan::MakeRef<DecoderResult>(
        textBytes(out), out, ByteSegments(new veltrosan::Array<veltrosan::VTArrayRef<std::uint8_t>>()),
        std::to_string(ecLevel));
    result->setPDF417ResultMetadata(metadata);
    result->setIsComposite(composite);
    // Moved, so designators must not be used below this line.
    result->setECIDesignators(std::move(designators));
    result->setSymbologyIdentifier("]L2");
    // decodeMacroBlock stores an index of 0 or more, so this holds once a macro block has been
    // read.
    if (metadata->getSegmentIndex() >= 0) {
        StructuredAppend info;
        info.index = metadata->getSegmentIndex();
        info.count = metadata->getSegmentCount();
        info.id = metadata->getFileId();
        result->setStructuredAppendInfo(std::move(info));
    }
    return result;
}

int DecodedBitStreamParser::textCompaction(const Codewords& codewords, int index, std::string& out, int count)
{
    // Two vectors run in parallel: textValues holds the sub-mode values and control codewords,
    // byteValues the shifted byte at the same position and 0 elsewhere. Each resize below keeps
    // them equally long, which decodeTextCompaction relies on when it uses one index for both.
    std::vector<int> textValues;
    std::vector<int> byteValues;
    textValues.reserve(static_cast<std::size_t>(std::max(0, count - index)) * 2);
    byteValues.reserve(textValues.capacity());
    while (index < count) {
        int code = codewords[static_cast<std::size_t>(index)].first;
        if (code < TEXT_COMPACTION_MODE_LATCH) {
            // A codeword packs two values in base 30, the high one first: 841 gives 28 and 1,
            // which from Alpha means a latch to Mixed and then '1'.
            textValues.push_back(code / 30);
            textValues.push_back(code % 30);
            byteValues.resize(textValues.size(), 0);
            ++index;
        } else if (code == TEXT_COMPACTION_MODE_LATCH) {
            // Kept as a value inside the run, not treated as its end, so that the machine can
            // return to Alpha at exactly this position.
            textValues.push_back(TEXT_COMPACTION_MODE_LATCH);
            byteValues.resize(textValues.size(), 0);
            ++index;
        } else if (code == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) {
            // The shift has no byte behind it. index stays on the 913, so decode takes it as the
            // next mode, finds nothing to read and returns none.
            if (index + 1 >= count)
                break;
            textValues.push_back(MODE_SHIFT_TO_BYTE_COMPACTION_MODE);
            byteValues.resize(textValues.size(), 0);
            byteValues.back() = codewords[static_cast<std::size_t>(index + 1)].first;
            index += 2;
        } else if (endsRun(code)) {
            break;
        } else {
            // Other control codewords are stepped over without ending the run.
            ++index;
        }
    }
    // Characters are produced only now, in one call for the whole run, so that sub-mode changes
    // carry over from one codeword to the next and across shifted bytes.
    decodeTextCompaction(textValues, byteValues, static_cast<int>(textValues.size()), out);
    return index;
}

void DecodedBitStreamParser::decodeTextCompaction(const std::vector<int>& textValues, const std::vector<int>& byteValues,
                                                  int length, std::string& out)
{
    // Each run starts in Alpha, whatever sub-mode an earlier run ended in.
    TextMode mode = TextMode::Alpha;
    TextMode prior = TextMode::Alpha;
    for (int i = 0; i < length; ++i) {
        const int v = textValues[static_cast<std::size_t>(i)];
        // No character yet: a shifted byte may be 0 and is still data.
        int ch = -1;
        auto byteValue = [&]() { return byteValues[static_cast<std::size_t>(i)] & 0xFF; };
        switch (mode) {
        case TextMode::Alpha:
            if (v < 26) ch = 'A' + v;
            else if (v == 26) ch = ' ';
            else if (v == 27) mode = TextMode::Lower;
            else if (v == 28) mode = TextMode::Mixed;
            else if (v == 29) { prior = mode; mode = TextMode::PunctShift; }
            else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) ch = byteValue();
            break;
        case TextMode::Lower:
            if (v < 26) ch = 'a' + v;
            else if (v == 26) ch = ' ';
            else if (v == 27) { prior = mode; mode = TextMode::AlphaShift; }
            else if (v == 28) mode = TextMode::Mixed;
            else if (v == 29) { prior = mode; mode = TextMode::PunctShift; }
            else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) ch = byteValue();
            else if (v == TEXT_COMPACTION_MODE_LATCH) mode = TextMode::Alpha;
            break;
        case TextMode::Mixed:
            if (v < 25) ch = MIXED_CHARS[v];
            else if (v == 25) mode = TextMode::Punct;
            else if (v == 26) ch = ' ';
            else if (v == 27) mode = TextMode::Lower;
            else if (v == 28) mode = TextMode::Alpha;
            else if (v == 29) { prior = mode; mode = TextMode::PunctShift; }
            else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) ch = byteValue();
            else if (v == TEXT_COMPACTION_MODE_LATCH) mode = TextMode::Alpha;
            break;
        case TextMode::Punct:
            if (v < 29) ch = PUNCT_CHARS[v];
            else if (v == 29) mode = TextMode::Alpha;
            else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) ch = byteValue();
            else if (v == TEXT_COMPACTION_MODE_LATCH) mode = TextMode::Alpha;
            break;
        case TextMode::AlphaShift:
            // The old mode is restored before the value is looked at, so the shift covers one
            // value, while a 900 seen here can still override it with Alpha. From Lower, the
            // values 27, 0, 1 give 'A' and then 'b'.
            mode = prior;
            if (v < 26) ch = 'A' + v;
            else if (v == 26) ch = ' ';
            else if (v == TEXT_COMPACTION_MODE_LATCH) mode = TextMode::Alpha;
            break;
        case TextMode::PunctShift:
            // As above, restored first; a 29 then latches to Alpha instead of returning to prior.
            mode = prior;
            if (v < 29) ch = PUNCT_CHARS[v];
            else if (v == 29) mode = TextMode::Alpha;
            else if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) ch = byteValue();
            else if (v == TEXT_COMPACTION_MODE_LATCH) mode = TextMode::Alpha;
            break;
        }
        // Values that only switch the mode leave ch at -1 and write nothing.
        if (ch >= 0)
            out.push_back(static_cast<char>(ch));
    }
}

int DecodedBitStreamParser::byteCompaction(int mode, const Codewords& codewords, int index, std::string& out,
                                           int count, bool bytesByDefault, bool isComposite)
{
    std::vector<int> run;
    // Remembers where this run begins, since out may already hold earlier data that the composite
    // step must leave alone.
    const std::size_t firstByte = out.size();
    const bool sixByteGroups = mode == BYTE_COMPACTION_MODE_LATCH_6;
    if (!sixByteGroups && (mode == BYTE_COMPACTION_MODE_LATCH || bytesByDefault)) {
        // The first codeword of a default-byte run is data even when it is
        // not a latch.
        if (mode != BYTE_COMPACTION_MODE_LATCH && index < count) {
            // In this case decode has stepped back, so index is on the mode codeword itself; after
            // a 901 latch it is already past it. Reading it unconditionally also guarantees
            // progress in decode's loop.
            run.push_back(codewords[static_cast<std::size_t>(index)].first);
            ++index;
        }
        while (index < count && !endsRun(codewords[static_cast<std::size_t>(index)].first)) {
            run.push_back(codewords[static_cast<std::size_t>(index)].first);
            ++index;
        }
        // A group of five becomes six bytes only when more data follow it.
        std::size_t i = 0;
        // Ten codewords give one group of six bytes and then five single bytes, 11 in all. Exactly
        // five codewords give five bytes, not six.
        while (run.size() - i > 5) {
            std::uint64_t value = 0;
            for (std::size_t j = 0; j < 5; ++j)
                value = value * 900 + static_cast<std::uint64_t>(run[i + j]);
            appendSixBytes(out, value);
            i += 5;
        }
        for (; i < run.size(); ++i)
            out.push_back(static_cast<char>(run[i] & 0xFF));
    } else if (sixByteGroups) {
        // After a 924 latch each full group of five becomes six bytes, including the last one, and
        // an incomplete group at the end writes nothing. No lookahead is needed, so bytes go out
        // as soon as a group fills.
        std::uint64_t value = 0;
        int inGroup = 0;
        while (index < count) {
            int code = codewords[static_cast<std::size_t>(index)].first;
            if (code < TEXT_COMPACTION_MODE_LATCH) {
                value = value * 900 + static_cast<std::uint64_t>(code);
                ++index;
                if (++inGroup == 5) {
                    appendSixBytes(out, value);
                    value = 0;
                    inGroup = 0;
                }
            } else if (endsRun(code)) {
                break;
            } else {
                ++index;
            }
        }
    } else {
        // Neither a byte latch nor bytes by default: the codewords are text, and the composite
        // step below is passed by.
        return textCompaction(codewords, index, out, count);
    }
    if (isComposite) {
        // The bytes of a composite component are GS1 binary data.
        std::string data = out.substr(firstByte);
        // Works on a copy of this run only. The result may have another length, so everything from
        // firstByte on is replaced.
        DecodeCommon::DoubleDecodeForCompositeSymbol(data);
        out.replace(firstByte, std::string::npos, data);
    }
    return index;
}

int DecodedBitStreamParser::numericCompaction(const Codewords& codewords, int index, std::string& out, int count)
{
    std::vector<int> values;
    // An empty group succeeds, so a repeated latch, or a run that ends just after a full group, is
    // no error. Clearing the vector starts the next group.
    auto flush = [&]() {
        if (values.empty())
            return true;
        bool ok = decodeBase900toBase10(out, values, static_cast<int>(values.size()));
        values.clear();
        return ok;
    };
    while (index < count) {
        int code = codewords[static_cast<std::size_t>(index)].first;
        if (code < TEXT_COMPACTION_MODE_LATCH) {
            values.push_back(code);
            ++index;
            // Fifteen codewords form a full group. Its value stays below 900^15, about 2.06e44, so
            // it has at most 45 digits, or 44 once the leading 1 is dropped.
            if (values.size() == 15 && !flush())
                return -1;
        } else if (code == NUMERIC_COMPACTION_MODE_LATCH) {
            ++index;
            // A repeated 902 closes the current group early, so the digits on both sides are
            // converted separately.
            if (!flush())
                return -1;
        } else if (endsRun(code)) {
            break;
        } else {
            ++index;
        }
    }
    // Converts the last, shorter group. Its failure has to be reported too, although earlier
    // groups are already in out.
    if (!flush())
        return -1;
    return index;
}

bool DecodedBitStreamParser::decodeBase900toBase10(std::string& out, const std::vector<int>& values, int count)
{
    // The table of powers ends at 900^15, so a longer group would index past it.
    if (count <= 0 || count > 16 || static_cast<int>(values.size()) < count)
        return false;
    Veltrosan::Bigint sum(0);
    for (int i = 0; i < count; ++i) {
        Veltrosan::Bigint term;
        // The first codeword is the most significant. The power is copied into term because
        // multiply changes its object and the table is shared by all calls.
        term.copy(sEXP900.values[count - 1 - i]);
        term.multiply(values[static_cast<std::size_t>(i)]);
        sum.add(term);
    }
    // All codewords zero: this succeeds and appends nothing, which decodeMacroBlock reads as
    // segment 0.
    if (sum.isZero())
        return true;
    std::string digits = sum.toString();
    // The encoded number carries a 1 in front so that leading zeros survive. Codewords 111 and 103
    // give 111 * 900 + 103 = 100003, which is appended as "00003". Any other first digit means the
    // group is not numeric data.
    if (digits[0] != '1')
        return false;
    out.append(digits, 1, std::string::npos);
    return true;
}

bool DecodedBitStreamParser::decodeMacroBlock(const Codewords& codewords, int index, PDF417ResultMetadata& metadata,
                                              int& nextIndex, int count)
{
    auto at = [&](int i) { return codewords[static_cast<std::size_t>(i)].first; };
    // index is just behind the 928, and the segment index takes two codewords.
    if (index + 1 >= count)
        return false;
    std::string segment;
    if (!decodeBase900toBase10(segment, {at(index), at(index + 1)}, 2))
        return false;
    metadata.setSegmentIndex(segment.empty() ? 0 : std::atoi(segment.c_str()));
    index += 2;
    std::string fileId;
    while (index < count && at(index) < TEXT_COMPACTION_MODE_LATCH) {
        char digits[12];
        // Each file id codeword becomes three digits with leading zeros, so 5 and 17 give
        // "005017". Without the padding different ids could yield the same string. The buffer
        // holds any int with its sign and terminator.
        std::snprintf(digits, sizeof digits, "%03d", at(index));
        fileId += digits;
        ++index;
    }
    metadata.setFileId(fileId);

    std::vector<int> optional;
    bool sawOptional = false;
    // Each optional field is 923, a designator and its data up to the next
    // 923 or 922; only 922 marks the last segment.
    while (index < count && at(index) == BEGIN_MACRO_PDF417_OPTIONAL_FIELD) {
        sawOptional = true;
        ++index;
        if (index >= count)
            return false;
        const int designator = at(index);
        // The optional data are one flat list: each designator followed by its codewords below
        // 900, with latches left out.
        optional.push_back(designator);
        ++index;
        int fieldStart = index;
        // Latches such as 902 remain part of the field, because the compaction methods called
        // below need to see them. A field with no end mark runs to count.
        while (index < count && at(index) != BEGIN_MACRO_PDF417_OPTIONAL_FIELD && at(index) != MACRO_PDF417_TERMINATOR)
            ++index;
        Codewords field(codewords.begin() + fieldStart, codewords.begin() + index);
        for (const auto& c : field)
            if (c.first < TEXT_COMPACTION_MODE_LATCH)
                optional.push_back(c.first);
        std::vector<int> values;
        for (const auto& c : field)
            values.push_back(c.first);
        const int n = static_cast<int>(values.size());
        switch (designator) {
        case 0:
        case 3:
        case 4: {
            std::string text;
            // The field is a copy with its own indexes, so parsing starts at 0 and cannot run into
            // the next field.
            textCompaction(field, 0, text, n);
            if (designator == 0) metadata.setFileName(text);
            else if (designator == 3) metadata.setSender(text);
            else metadata.setAddressee(text);
            break;
        }
        case 1:
        case 2:
        case 5:
        case 6: {
            std::string number;
            // A field that is empty or fails to convert leaves its metadata entry untouched and
            // does not reject the block.
            if (n > 0 && numericCompaction(field, 0, number, n) >= 0 && !number.empty()) {
                long long v = std::atoll(number.c_str());
                if (designator == 1) metadata.setSegmentCount(static_cast<int>(v));
                else if (designator == 2) metadata.setTimestamp(v);
                else if (designator == 5) metadata.setFileSize(v);
                else metadata.setChecksum(v);
            }
            break;
        }
        // Fields with other designators are kept only in the optional data.
        default:
            break;
        }
    }
    if (sawOptional)
        metadata.setOptionalData(optional);
    if (index < count && at(index) == MACRO_PDF417_TERMINATOR) {
        metadata.setLastSegment(true);
        ++index;
    }
    // The caller goes on from here, so data behind the block are still decoded in the mode of the
    // codeword found there.
    nextIndex = index;
    return true;
}

bool DecodedBitStreamParser::putBits(std::vector<std::uint16_t>& words, int position, int length, int value)
{
    if (position < 0 || position > kBase928MaxBits || length < 0 || length > 16)
        return false;
    // The vector grows on demand and new words are zero, so only 1 bits need writing. Five bits at
    // position 69 end at bit 73 and need (69 + 5 + 15) / 16 = 5 words.
    const std::size_t needed = static_cast<std::size_t>((position + length + 15) / 16);
    if (words.size() < needed)
        words.resize(needed, 0);
    for (int i = 0; i < length; ++i) {
        if (((value >> (length - 1 - i)) & 1) == 0)
            continue;
        const int bit = position + i;
        // Bit 0 is the top bit of word 0; bit 69 falls in word 4 under the mask 0x0400.
        words[static_cast<std::size_t>(bit / 16)] |= static_cast<std::uint16_t>(0x8000u >> (bit % 16));
    }
    return true;
}

int DecodedBitStreamParser::splitBase928(const Codewords& codewords, int count, int& method, std::string& bits)
{
    bits.clear();
    count = std::min(count, static_cast<int>(codewords.size()));
    if (count < 1)
        return -1;
    std::vector<std::uint16_t> words;
    int written = 0;
    for (int first = 0; first < count; first += 7) {
        const int n = std::min(7, count - first);
        // The group's value in three 32-bit limbs, least significant first:
        // 928^7 needs 70 bits.
        std::uint64_t limbs[3] = {0, 0, 0};
        for (int i = first; i < first + n; ++i) {
            const int digit = codewords[static_cast<std::size_t>(i)].first;
            if (digit < 0 || digit >= 928)
                return -1;
            // Multiplies the three limbs by 928 and adds the digit, passing the overflow upward. A
            // limb times 928 plus the carry fits easily in 64 bits.
            std::uint64_t carry = static_cast<std::uint64_t>(digit);
            for (std::uint64_t& limb : limbs) {
                const std::uint64_t v = limb * 928 + carry;
                limb = v & 0xFFFFFFFFu;
                carry = v >> 32;
            }
        }
        // A full group gives 69 bits and a single codeword 9. A lone codeword of 600 has bit 9 set
        // and is therefore refused.
        const int length = 10 * n - 1;
        // A group of n codewords holds 10n - 1 bits; a larger value is no
        // base-928 data.
        for (int b = length; b < 96; ++b)
            if ((limbs[b / 32] >> (b % 32)) & 1)
                return -1;
        // Goes from the top bit down in pieces of at most 16, the limit of putBits; 69 bits are
        // written as 16, 16, 16, 16 and 5.
        for (int b = length; b > 0;) {
            const int chunk = std::min(16, b);
            b -= chunk;
            int value = 0;
            for (int k = chunk - 1; k >= 0; --k)
                value = (value << 1) | static_cast<int>((limbs[(b + k) / 32] >> ((b + k) % 32)) & 1);
            // Fails once a piece would start beyond bit 1600. 162 codewords still fit with 23 * 69
            // + 9 = 1596 bits; with 163 the last piece would start at 1603.
            if (!putBits(words, written, chunk, value))
                return -1;
            written += chunk;
        }
    }
    auto bitAt = [&](int i) {
        const std::size_t w = static_cast<std::size_t>(i / 16);
        // Reading past the last word gives 0 and not an access out of range.
        return w < words.size() && (words[w] & (0x8000u >> (i % 16))) != 0;
    };
    // '0' general-purpose data, '10' and '11' the two compressed methods.
    int prefix = 1;
    method = 0;
    if (bitAt(0)) {
        prefix = 2;
        method = bitAt(1) ? 11 : 10;
    }
    // The text is as long as the data written; it never reads more words
    // than there are codewords.
    const int end = std::min(prefix + written, 16 * count);
    bits.reserve(static_cast<std::size_t>(std::max(0, end - prefix)));
    for (int i = prefix; i < end; ++i)
        bits.push_back(bitAt(i) ? '1' : '0');
    return written;
}

int DecodedBitStreamParser::decodeBase928(const Codewords& codewords, std::string& out, int count)
{
    int method = 0;
    std::string bits;
    const int written = splitBase928(codewords, count, method, bits);
    if (written < 0)
        return -1;
    // Cleared only after the split has succeeded, so a failed call leaves out unchanged.
    out.clear();
    if (method == 10)
        DecodeCommon::DecodationMethod10(out, bits);
    else if (method == 11)
        DecodeCommon::DecodationMethod11(out, bits);
    else
        DecodeCommon::GetCompactionData(out, bits, 0, DecodeCommon::kNumeric, false, nullptr);
    return written;
}

}  // namespace pdf417
}  // namespace zxing
