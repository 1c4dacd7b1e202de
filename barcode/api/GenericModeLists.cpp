#include "api/GenericModeLists.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "api/RunTimeParameterChecks.h"
#include "falvex/ImageProcessingModes.h"

namespace veltrosan {
namespace kjqgeneric {

namespace {

constexpr int kReserved = kReservedModeValue;

// The listed modes, or every mode but the listed ones.
struct ModeSet {
    bool allBut;
    std::vector<int> modes;

    bool Contains(int mode) const
    {
        const bool listed = std::find(modes.begin(), modes.end(), mode) != modes.end();
        return allBut ? !listed : listed;
    }
};

ModeSet Only(std::initializer_list<int> modes)
{
    return ModeSet{false, modes};
}

ModeSet AllBut(std::initializer_list<int> modes)
{
    return ModeSet{true, modes};
}

// One argument of a mode: an integer slot checked against its range, or a
// text slot taken as it is.
template <typename Record>
struct Argument {
    int slot;
    int Record::*intField;
    std::string Record::*textField;
    int defaultValue;
    int minimum;
    int maximum;
    const char* suffix;
};

template <typename Record>
Argument<Record> IntArg(int slot, int Record::*field, int defaultValue, int minimum, int maximum, const char* suffix)
{
    return Argument<Record>{slot, field, nullptr, defaultValue, minimum, maximum, suffix};
}

template <typename Record>
Argument<Record> TextArg(int slot, std::string Record::*field)
{
    return Argument<Record>{slot, nullptr, field, 0, 0, 0, ""};
}

template <typename Record>
struct ArgumentGroup {
    ModeSet modes;
    std::vector<Argument<Record>> arguments;
};

// One family's row: the record a generic entry starts from, the arguments
// the setter reads and the getter writes (the first group naming the mode
// counts), which modes may not repeat, and fixed values some modes take.
template <typename Record>
struct Family {
    Record prototype;
    std::vector<ArgumentGroup<Record>> read;
    std::vector<ArgumentGroup<Record>> written;
    ModeSet duplicateChecked;
    void (*complete)(Record&) = nullptr;
};

template <typename Record>
Family<Record> MakeFamily(Record prototype, std::vector<ArgumentGroup<Record>> read, ModeSet duplicateChecked)
{
    Family<Record> family{std::move(prototype), read, read, std::move(duplicateChecked)};
    return family;
}

template <typename Record>
int ModeOf(const Record& record)
{
    return static_cast<int>(record.mode);
}

template <typename Record>
void SetMode(Record& record, int mode)
{
    record.mode = static_cast<decltype(record.mode)>(mode);
}

template <typename Record>
const ArgumentGroup<Record>* FindGroup(const std::vector<ArgumentGroup<Record>>& groups, int mode)
{
    for (const ArgumentGroup<Record>& group : groups) {
        if (group.modes.Contains(mode))
            return &group;
    }
    return nullptr;
}

template <typename Record>
int Convert(const Family<Record>& family, const std::vector<ModeStruct>& generic, std::vector<Record>& typed,
            std::string& message)
{
    std::vector<Record> result;
    result.reserve(generic.size());
    for (std::size_t i = 0; i < generic.size(); ++i) {
        const ModeStruct& entry = generic[i];
        Record record = family.prototype;
        SetMode(record, entry.mode);
        if (const ArgumentGroup<Record>* group = FindGroup(family.read, entry.mode)) {
            for (const Argument<Record>& argument : group->arguments) {
                if (argument.textField) {
                    record.*argument.textField = entry.textArguments[argument.slot];
                    continue;
                }
                int value = entry.intArguments[argument.slot];
                if (value == ModeStruct::kUnsetValue) {
                    value = argument.defaultValue;
                } else if (value < argument.minimum || value > argument.maximum) {
                    message = IndexedMessage(i, argument.suffix);
                    return kInvalidValueCode;
                }
                record.*argument.intField = value;
            }
        }
        if (family.complete)
            family.complete(record);
        if (family.duplicateChecked.Contains(entry.mode)) {
            for (const Record& accepted : result) {
                if (ModeOf(accepted) == entry.mode) {
                    message = kDuplicateMessage;
                    return kInvalidValueCode;
                }
            }
        }
        result.push_back(std::move(record));
    }
    typed = std::move(result);
    return 0;
}

template <typename Record>
void Write(const Family<Record>& family, const std::vector<Record>& typed, std::vector<ModeStruct>& generic)
{
    generic.clear();
    for (const Record& record : typed) {
        ModeStruct entry;
        entry.mode = ModeOf(record);
        if (const ArgumentGroup<Record>* group = FindGroup(family.written, entry.mode)) {
            for (const Argument<Record>& argument : group->arguments) {
                if (argument.textField)
                    entry.textArguments[argument.slot] = record.*argument.textField;
                else
                    entry.intArguments[argument.slot] = record.*argument.intField;
            }
        }
        generic.push_back(std::move(entry));
    }
}

// Modes that keep mode-only records.
template <typename Record>
Family<Record> ModeOnly(Record prototype, ModeSet duplicateChecked)
{
    return MakeFamily<Record>(std::move(prototype), {}, std::move(duplicateChecked));
}

const Family<BarcodeComplementModeStruct>& ComplementFamily()
{
    static const auto family = ModeOnly(BarcodeComplementModeStruct(), AllBut({BCM_GENERAL, kReserved}));
    return family;
}

const Family<TextResultOrderModeStruct>& TextResultOrderFamily()
{
    static const auto family = ModeOnly(TextResultOrderModeStruct(TROM_SKIP), AllBut({}));
    return family;
}

const Family<DPMCodeReadingModeStruct>& DPMFamily()
{
    static const auto family = ModeOnly(DPMCodeReadingModeStruct(DPMCRM_GENERAL), AllBut({DPMCRM_GENERAL, kReserved}));
    return family;
}

const Family<VTLX_GrayscaleTransformationModeStruct>& GrayscaleTransformationFamily()
{
    static const auto family =
        ModeOnly(VTLX_GrayscaleTransformationModeStruct(), AllBut({GTM_INVERTED, GTM_ORIGINAL, kReserved}));
    return family;
}

const Family<DeblurModeStruct>& DeblurFamily()
{
    static const auto family = ModeOnly(DeblurModeStruct(DM_SKIP), Only({DM_SKIP}));
    return family;
}

const Family<VTLX_TextureDetectionModeStruct>& TextureFamily()
{
    using R = VTLX_TextureDetectionModeStruct;
    static const auto family = MakeFamily<R>(
        R(), {{Only({TDM_GENERAL_WIDTH_CONCENTRATION}), {IntArg(0, &R::sensitivity, 5, 1, 9, "->Sensitivity")}}},
        AllBut({TDM_GENERAL_WIDTH_CONCENTRATION, kReserved}));
    return family;
}

const Family<BarcodeColourModeStruct>& BarcodeColourFamily()
{
    using R = BarcodeColourModeStruct;
    static const auto family = MakeFamily<R>(
        R(BICM_DARK_ON_LIGHT, 1), {{AllBut({BICM_SKIP, kReserved}), {IntArg(0, &R::lightReflection, 1, 0, 1, "->LightReflection")}}},
        Only({BICM_SKIP}));
    return family;
}

const Family<VTLX_ColourConversionModeStruct>& ColourConversionFamily()
{
    using R = VTLX_ColourConversionModeStruct;
    static const auto family = MakeFamily<R>(R(),
                                             {{Only({CICM_GENERAL}),
                                               {IntArg(0, &R::blueChannelWeight, -1, -1, 1000, "->BlueChannelWeight"),
                                                IntArg(1, &R::greenChannelWeight, -1, -1, 1000, "->GreenChannelWeight"),
                                                IntArg(2, &R::redChannelWeight, -1, -1, 1000, "->RedChannelWeight")}}},
                                             AllBut({CICM_GENERAL, kReserved}));
    return family;
}

const Family<VTLX_ScaleUpModeStruct>& ScaleUpFamily()
{
    using R = VTLX_ScaleUpModeStruct;
    static const auto family = [] {
        const std::vector<Argument<R>> arguments = {
            IntArg(0, &R::acuteAngleWithXThreshold, -1, -1, 90, "->AcuteAngleWithXThreshold"),
            IntArg(1, &R::moduleSizeThreshold, 2, 0, INT_MAX, "->ModuleSizeThreshold"),
            IntArg(2, &R::targetModuleSize, 0, 0, 10, "->TargetModuleSize")};
        Family<R> made = MakeFamily<R>(R(), {{AllBut({}), arguments}}, Only({}));
        made.written = {{Only({SUM_LINEAR_INTERPOLATION, SUM_NEAREST_NEIGHBOUR_INTERPOLATION}), arguments}};
        return made;
    }();
    return family;
}

const Family<LocalizationModeStruct>& LocalizationFamily()
{
    using R = LocalizationModeStruct;
    static const auto family = [] {
        const auto stride = IntArg(0, &R::scanStride, 0, 0, INT_MAX, "->ScanStride");
        const auto direction = IntArg(1, &R::scanDirection, 0, 0, 2, "->ScanDirection");
        const auto moduleSize = IntArg(0, &R::moduleSize, 0, 0, INT_MAX, "->ModuleSize");
        Family<R> made = MakeFamily<R>(
            R(LM_CONNECTED_BLOCKS, 0, 0, 0),
            {{Only({LM_SCAN_DIRECTLY}), {stride, direction, IntArg(2, &R::isOneDStacked, 0, 0, 1, "->IsOneDStacked")}},
             {Only({LM_ONED_FAST_SCAN}),
              {stride, direction, IntArg(2, &R::confidenceThreshold, 60, 0, 100, "->ConfidenceThreshold"),
               IntArg(3, &R::isOneDStacked, 0, 0, 1, "->IsOneDStacked")}},
             {Only({LM_CENTRE}), {moduleSize}}},
            Only({LM_SKIP, 1}));
        made.written = {{Only({LM_SCAN_DIRECTLY, LM_ONED_FAST_SCAN}), {stride, direction}},
                        {Only({LM_CENTRE}), {moduleSize}}};
        return made;
    }();
    return family;
}

// The warp-resisting modes enhance and close the straightened image.
void CompleteDeformationResisting(DeformationResistingModeStruct& record)
{
    if (record.mode != DRM_BROAD_WARP && record.mode != DRM_LOCAL_REFERENCE && record.mode != DRM_DEWRINKLE)
        return;
    VTLX_GrayscaleEnhancementModeStruct& enhancement = record.grayscaleEnhancementMode;
    enhancement.mode = GEM_GENERAL;
    enhancement.sensitivity = 5;
    enhancement.sharpenBlockSizeX = 3;
    enhancement.sharpenBlockSizeY = 3;
    enhancement.smoothBlockSizeX = 3;
    enhancement.smoothBlockSizeY = 3;
    VTLX_BinarizationModeStruct& binarization = record.binarizationMode;
    binarization.mode = BM_LOCAL_BLOCK;
    binarization.blockSizeX = 0;
    binarization.blockSizeY = 0;
    binarization.enableFillBinaryVacancy = 0;
    binarization.thresholdCompensation = 10;
    binarization.binarizationThreshold = -1;
    binarization.morphOperation = VTLX_MO_CLOSE;
    binarization.morphShape = VTLX_MS_RECTANGLE;
    binarization.morphOperationKernelSizeX = -1;
    binarization.morphOperationKernelSizeY = -1;
}

const Family<DeformationResistingModeStruct>& DeformationResistingFamily()
{
    using R = DeformationResistingModeStruct;
    static const auto family = [] {
        Family<R> made = MakeFamily<R>(
            R(), {{Only({DRM_GENERAL, DRM_BROAD_WARP, DRM_LOCAL_REFERENCE, DRM_DEWRINKLE}),
                   {IntArg(0, &R::level, R::kDefaultLevel, 1, 9, "->Level")}}},
            AllBut({DRM_GENERAL, DRM_BROAD_WARP, DRM_LOCAL_REFERENCE, DRM_DEWRINKLE, kReserved}));
        made.complete = &CompleteDeformationResisting;
        return made;
    }();
    return family;
}

const Family<ColourClusteringModeStruct>& ColourClusteringFamily()
{
    using R = ColourClusteringModeStruct;
    static const auto family = MakeFamily<R>(
        R(),
        {{Only({2}), {IntArg(0, &R::sensitivity, R::kDefaultSensitivity, 1, 9, "->Sensitivity"),
                      TextArg(1, &R::firstText), TextArg(2, &R::secondText)}},
         {Only({kReserved}), {TextArg(0, &R::firstText), TextArg(1, &R::secondText)}}},
        AllBut({2, kReserved}));
    return family;
}

const Family<AccompanyingTextRecognitionModeStruct>& AccompanyingTextFamily()
{
    using R = AccompanyingTextRecognitionModeStruct;
    static const auto family = MakeFamily<R>(R(),
                                             {{Only({1}),
                                               {IntArg(0, &R::regionBottom, 0, -10000, 10000, "->RegionBottom"),
                                                IntArg(1, &R::regionLeft, 0, -10000, 10000, "->RegionLeft"),
                                                IntArg(2, &R::regionRight, 0, -10000, 10000, "->RegionRight"),
                                                IntArg(3, &R::regionTop, 0, -10000, 10000, "->RegionTop")}}},
                                             AllBut({1}));
    return family;
}

}  // namespace

#define KJQ_GENERIC_MODE_FAMILY(Record, FamilyOf)                                                           \
    int FromGeneric(const std::vector<ModeStruct>& generic, std::vector<Record>& typed, std::string& message) \
    {                                                                                                       \
        return Convert(FamilyOf(), generic, typed, message);                                                \
    }                                                                                                       \
    void ToGeneric(const std::vector<Record>& typed, std::vector<ModeStruct>& generic)                      \
    {                                                                                                       \
        Write(FamilyOf(), typed, generic);                                                                  \
    }

KJQ_GENERIC_MODE_FAMILY(BarcodeComplementModeStruct, ComplementFamily)
KJQ_GENERIC_MODE_FAMILY(TextResultOrderModeStruct, TextResultOrderFamily)
KJQ_GENERIC_MODE_FAMILY(DPMCodeReadingModeStruct, DPMFamily)
KJQ_GENERIC_MODE_FAMILY(VTLX_GrayscaleTransformationModeStruct, GrayscaleTransformationFamily)
KJQ_GENERIC_MODE_FAMILY(DeblurModeStruct, DeblurFamily)
KJQ_GENERIC_MODE_FAMILY(VTLX_TextureDetectionModeStruct, TextureFamily)
KJQ_GENERIC_MODE_FAMILY(BarcodeColourModeStruct, BarcodeColourFamily)
KJQ_GENERIC_MODE_FAMILY(VTLX_ColourConversionModeStruct, ColourConversionFamily)
KJQ_GENERIC_MODE_FAMILY(VTLX_ScaleUpModeStruct, ScaleUpFamily)
KJQ_GENERIC_MODE_FAMILY(LocalizationModeStruct, LocalizationFamily)
KJQ_GENERIC_MODE_FAMILY(DeformationResistingModeStruct, DeformationResistingFamily)
KJQ_GENERIC_MODE_FAMILY(ColourClusteringModeStruct, ColourClusteringFamily)
KJQ_GENERIC_MODE_FAMILY(AccompanyingTextRecognitionModeStruct, AccompanyingTextFamily)

#undef KJQ_GENERIC_MODE_FAMILY

}  // namespace kjqgeneric
}  // namespace veltrosan
