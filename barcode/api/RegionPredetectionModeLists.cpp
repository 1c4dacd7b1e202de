/*
 * Converts region predetection modes between the generic slot form and typed records. FromGeneric
 * has ReadContrastArguments parse and check the slots of the three contrast modes, and ToGeneric
 * writes those slots back as integers and bracketed texts. Both sides use the same slot numbers,
 * integers in 0, 1, 9 and 10 and texts in 2 to 6, so a change on one side has to be made on the
 * other. Other modes carry only their mode value across.
 */
#include <algorithm>
#include <climits>
#include <initializer_list>

#include "api/GenericModeLists.h"
#include "api/RunTimeParameterChecks.h"
#include "api/ModeValueText.h"

// Generic form of the region predetection modes. The contrast modes hold
// their lists as texts: items "[a,b,...]" joined by ";" for the relative
// regions and the colours, one item for each range.
namespace veltrosan {
namespace kjqgeneric {

namespace {

using Items = std::vector<std::vector<int>>;

bool IsContrastMode(int mode)
{
    return mode == RPM_GENERAL_RGB_CONTRAST || mode == RPM_GENERAL_GRAY_CONTRAST || mode == RPM_GENERAL_HSV_CONTRAST;
}

// One "[a,b,...]" piece of exactly count integers.
bool ParseItem(const std::string& piece, std::size_t count, std::vector<int>& item)
{
    const std::size_t open = piece.find('[');
    const std::size_t close = piece.find(']');
    if (open == std::string::npos || close == std::string::npos || open > close)
        return false;
    // The bracket characters are taken to be the first and the last.
    const std::string inner = piece.substr(1, piece.size() - 2);
    item.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = inner.find(',', start);
        const std::string part = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const int value = kjq::ConvertStringToInt(part, 0);
        // The converter answers text that is not an integer with the unset marker, so -1000000
        // itself cannot be an item's value. An empty part takes the default instead: "[1,,3]"
        // gives 1, 0, 3.
        if (value == ModeStruct::kUnsetValue)
            return false;
        item.push_back(value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return item.size() == count;
}

// Items joined by ";"; the empty text is no item. Every piece is parsed
// before any value is checked.
bool ParseList(const std::string& text, std::size_t count, Items& items)
{
    items.clear();
    if (text.empty())
        return true;
    // In "[1,2,3];[4,5,6]" the semicolon is at 7, so the first piece is characters 0 to 6 and the
    // next starts at 8, where no further semicolon ends the loop. A trailing ";" leaves an empty
    // last piece, which ParseItem refuses for want of brackets.
    std::size_t start = 0;
    while (true) {
        const std::size_t semicolon = text.find(';', start);
        std::vector<int> item;
        if (!ParseItem(text.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start),
                       count, item))
            return false;
        items.push_back(std::move(item));
        if (semicolon == std::string::npos)
            return true;
        start = semicolon + 1;
    }
}

// Reads a single pair, kept as a list of one item so that InBounds and ItemText serve it too. The
// text is not split at ";": "[1,2];[3,4]" fails because its middle part, "2];[3", is not an
// integer.
bool ParseRange(const std::string& text, Items& items)
{
    items.clear();
    if (text.empty())
        return true;
    std::vector<int> item;
    if (!ParseItem(text, 2, item))
        return false;
    items.push_back(std::move(item));
    return true;
}

struct Bounds {
    int minimum;
    int maximum;
};

// Bounds of each value of an item; the last entry covers the rest.
bool InBounds(const Items& items, std::initializer_list<Bounds> bounds)
{
    for (const std::vector<int>& item : items) {
        for (std::size_t k = 0; k < item.size(); ++k) {
            // With {{0, 255}} as the only entry, k = 0, 1 and 2 all use it, as the index stops at
            // size() - 1. At least one entry is therefore required, or that subtraction would wrap
            // around.
            const Bounds& b = *(bounds.begin() + std::min(k, bounds.size() - 1));
            if (item[k] < b.minimum || item[k] > b.maximum)
                return false;
        }
    }
    // An empty list also ends here, so an argument that was not given passes every range check.
    return true;
}

std::string ItemText(const std::vector<int>& item)
{
    std::string out = "[";
    for (std::size_t k = 0; k < item.size(); ++k) {
        if (k > 0)
            out += ",";
        out += kjq::ConvertIntToString(item[k]);
    }
    return out + "]";
}

std::string ListText(const Items& items)
{
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ";";
        out += ItemText(items[i]);
    }
    return out;
}

// The range slots are read back by ParseRange, which takes one pair, so only the first item is
// written. An empty list becomes the empty text, which reads back as an empty list.
std::string FirstItemText(const Items& items)
{
    return items.empty() ? std::string() : ItemText(items.front());
}

// The integer of slot, or fallback when unset; false when outside the bounds.
bool ReadInt(const ModeStruct& entry, int slot, int fallback, int minimum, int maximum, int& out)
{
    const int value = entry.intArguments[slot];
    // Tested before the bounds, since the marker lies below every minimum used here and would be
    // refused instead of replaced by the fallback.
    if (value == ModeStruct::kUnsetValue) {
        out = fallback;
        return true;
    }
    if (value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// 0, or the refusal of the record's first bad argument.
int ReadContrastArguments(const ModeStruct& entry, std::size_t index, VTLX_RegionPredetectionModeStruct& record,
                          std::string& message)
{
    using R = VTLX_RegionPredetectionModeStruct;
    // Every refusal below goes through this, so message is set whenever the returned code is not
    // 0. The checks stop at the first failure, which makes their order the order in which bad
    // arguments are reported.
    auto refuse = [&](const char* suffix) {
        message = IndexedMessage(index, suffix);
        return kInvalidValueCode;
    };
    if (!ReadInt(entry, 0, R::kDefaultMinImageDimension, 16384, INT_MAX, record.minImageDimension))
        return refuse("->MinImageDimension");
    if (!ReadInt(entry, 1, R::kDefaultSensitivity, 1, 9, record.sensitivity))
        return refuse("->Sensitivity");

    if (!ParseList(entry.textArguments[2], 5, record.relativeRegions))
        return refuse("->RelativeBarcodeRegions : Format Error;");
    if (!InBounds(record.relativeRegions, {{-10000, 10000}, {-10000, 10000}, {-10000, 10000}, {-10000, 10000}, {-1, INT_MAX}}))
        return refuse("->RelativeBarcodeRegions : Value out of range;");

    if (!ParseList(entry.textArguments[3], 3, record.foreAndBackgroundColours))
        return refuse("->ForeAndBackgroundColours : Format Error;");
    // In the HSV mode the first two values of a colour may also be -1, while the third starts at
    // 0. The other two contrast modes hold all three values to 0..255.
    const bool hsv = entry.mode == RPM_GENERAL_HSV_CONTRAST;
    if (!(hsv ? InBounds(record.foreAndBackgroundColours, {{-1, 360}, {-1, 360}, {0, 360}})
              : InBounds(record.foreAndBackgroundColours, {{0, 255}})))
        return refuse("->ForeAndBackgroundColours : Value out of range;");

    struct RangeRow {
        int slot;
        Items R::*field;
        int maximum;
        const char* formatError;
        const char* rangeError;
    };
    // One loop serves the three ranges through a pointer to the record's member. They differ in
    // slot, upper bound and messages; the minimum is 1 for both ends of each.
    const RangeRow ranges[] = {
        {4, &R::aspectRatioRanges, 10000, "->AspectRatioRange : Format Error;", "->AspectRatioRange : Value out of range;"},
        {5, &R::heightRanges, INT_MAX, "->HeightRange : Format Error;", "->HeightRange : Value out of range;"},
        {6, &R::widthRanges, INT_MAX, "->WidthRange : Format Error;", "->WidthRange : Value out of range;"},
    };
    for (const RangeRow& row : ranges) {
        if (!ParseRange(entry.textArguments[row.slot], record.*row.field))
            return refuse(row.formatError);
        if (!InBounds(record.*row.field, {{1, row.maximum}}))
            return refuse(row.rangeError);
    }

    if (!ReadInt(entry, 9, R::kDefaultSpatialIndexBlockSize, 1, 32, record.spatialIndexBlockSize))
        return refuse("->SpatialIndexBlockSize");
    // Slot 10 is looked at only in the HSV mode; in the other contrast modes a value there is
    // neither checked nor copied, and the record keeps its initial one.
    if (hsv && !ReadInt(entry, 10, 0, 0, 1, record.findAccurateBoundary))
        return refuse("->FindAccurateBoundary");
    return 0;
}

}  // namespace

int FromGeneric(const std::vector<ModeStruct>& generic, std::vector<VTLX_RegionPredetectionModeStruct>& typed,
                std::string& message)
{
    // Records gather in a local list that replaces typed only after the last one has passed, so a
    // refusal at any entry leaves the caller's list unchanged.
    std::vector<VTLX_RegionPredetectionModeStruct> result;
    result.reserve(generic.size());
    for (std::size_t i = 0; i < generic.size(); ++i) {
        VTLX_RegionPredetectionModeStruct record;
        record.mode = static_cast<RegionPredetectionMode>(generic[i].mode);
        if (IsContrastMode(generic[i].mode)) {
            const int code = ReadContrastArguments(generic[i], i, record, message);
            if (code != 0)
                return code;
        }
        result.push_back(std::move(record));
    }
    typed = std::move(result);
    return 0;
}

void ToGeneric(const std::vector<VTLX_RegionPredetectionModeStruct>& typed, std::vector<ModeStruct>& generic)
{
    generic.clear();
    for (const VTLX_RegionPredetectionModeStruct& record : typed) {
        ModeStruct entry;
        entry.mode = static_cast<int>(record.mode);
        // For other modes the slots stay as the ModeStruct constructor left them, integers at the
        // unset marker and texts empty.
        if (IsContrastMode(entry.mode)) {
            entry.intArguments[0] = record.minImageDimension;
            entry.intArguments[1] = record.sensitivity;
            entry.textArguments[2] = ListText(record.relativeRegions);
            entry.textArguments[3] = ListText(record.foreAndBackgroundColours);
            entry.textArguments[4] = FirstItemText(record.aspectRatioRanges);
            entry.textArguments[5] = FirstItemText(record.heightRanges);
            entry.textArguments[6] = FirstItemText(record.widthRanges);
            entry.intArguments[9] = record.spatialIndexBlockSize;
            // Left unset outside the HSV mode, matching ReadContrastArguments, which reads this
            // slot for that mode alone.
            if (entry.mode == RPM_GENERAL_HSV_CONTRAST)
                entry.intArguments[10] = record.findAccurateBoundary;
        }
        generic.push_back(std::move(entry));
    }
}

}  // namespace kjqgeneric
}  // namespace veltrosan
