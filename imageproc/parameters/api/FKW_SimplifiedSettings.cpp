/*
 * Reads a capture template into one flat settings record and writes such a record back. Both ways
 * accept only a template with a single region that has at most one task of each kind. Reading
 * fills the record with defaults, then overlays what the template and its tasks hold. Writing
 * keeps a fixed order: check the record, find or create the tasks, update existing product tasks
 * with a way back, and only then change the region and the template. The entry points at the end
 * test pointers, log and stop exceptions.
 */
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "ApiBoundary.h"
#include "falvex/FKW_Functions.h"
#include "falvex/ProductParaFuncLoader.h"
#include "falvex/VT_QVLParameter.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTLog.h"

using namespace veltrosan;
using veltrosan::fkw::AsParameterSet;
using veltrosan::fkw::CallGuarded;

namespace {

// Flags of capturedResultItemTypes. Each has a bit of its own, so they combine by OR: 6 is 2 + 4
// and asks for barcodes and text lines.
constexpr int kOriginalImageBit = 1;
constexpr int kBarcodesBit = 2;
constexpr int kTextLinesBit = 4;
constexpr int kDetectedQuadsBit = 8;
constexpr int kNormalizedImagesBit = 16;
constexpr int kMessageLength = 512;

int elapsedMs(std::clock_t start)
{
    // Multiplying before dividing keeps the milliseconds: with 1000000 ticks a second, 2500 ticks
    // give 2, where dividing first would give 0.
    return static_cast<int>((std::clock() - start) * 1000 / CLOCKS_PER_SEC);
}

void copyText(const char* text, char* field, std::size_t size)
{
    // The zero fill and the size - 1 limit together guarantee a terminator: strncpy adds none when
    // text fills the limit. Longer text is cut, and size must be at least 1.
    std::memset(field, 0, size);
    std::strncpy(field, text, size - 1);
}

template <std::size_t N>
void fillModes(int (&modes)[N], std::initializer_list<int> first)
{
    // Slots past the given modes stay 0. The loop does not compare i with N, so first must not be
    // longer than the array.
    std::memset(modes, 0, sizeof(modes));
    std::size_t i = 0;
    for (int mode : first)
        modes[i++] = mode;
}

// Every field but the reserved bytes.
void writeDefaults(tagSimplifiedLumivexSettings& s)
{
    s.capturedResultItemTypes = 0;
    // With the percentage flag set below, these corners span the full 0 to 100 range on both axes,
    // listed in order around the rectangle. They also pass checkRegion.
    const int corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (int i = 0; i < 4; ++i) {
        s.roi.points[i].x = corners[i][0];
        s.roi.points[i].y = corners[i][1];
    }
    s.roiMeasuredInPercentage = 1;
    s.maxParallelTasks = 1;
    s.timeout = 10000;
    SimplifiedBarcodeReaderSettings& b = s.barcodeSettings;
    b.barcodeFormatIds = ~0ULL;
    b.expectedBarcodesCount = 1;
    fillModes(b.grayscaleTransformationModes, {2});
    fillModes(b.grayscaleEnhancementModes, {2});
    // The order given is the order of the slots: 2, 16, 4, 8 go into the first four and the rest
    // are 0.
    fillModes(b.localizationModes, {2, 16, 4, 8});
    fillModes(b.deblurModes, {});
    b.minResultConfidence = 30;
    b.minBarcodeTextLength = 0;
    copyText("", b.barcodeTextRegExPattern, sizeof(b.barcodeTextRegExPattern));
    b.maxThreadsInOneTask = 4;
    b.scaleDownThreshold = 2300;
    SimplifiedLabelRecognizerSettings& l = s.labelSettings;
    fillModes(l.grayscaleTransformationModes, {2});
    fillModes(l.grayscaleEnhancementModes, {2});
    copyText("NumberLetter", l.characterModelName, sizeof(l.characterModelName));
    copyText("", l.lineStringRegExPattern, sizeof(l.lineStringRegExPattern));
    l.maxThreadsInOneTask = 4;
    l.scaleDownThreshold = 2300;
    s.minImageCaptureInterval = 0;
}

// The region's task names by kind; other kinds are ignored.
struct RegionTasks {
    // The names are copies, so they stay valid after the region's own name list is cleared during
    // an update.
    std::vector<std::string> barcode;
    std::vector<std::string> text;
    std::vector<std::string> document;

    explicit RegionTasks(const VT_TargetROIDef& region)
    {
        for (const std::string& name : region.GetTaskSettingNameArray()) {
            switch (region.GetTaskType(name)) {
            case TT_BARCODE:
                barcode.push_back(name);
                break;
            case TT_TEXT:
                text.push_back(name);
                break;
            case TT_TABLE:
                document.push_back(name);
                break;
            default:
                break;
            }
        }
    }
    // One task of each kind side by side is still simple; two of the same kind are not, because
    // the record has room for only one set of values per kind.
    bool IsComplex() const { return barcode.size() > 1 || text.size() > 1 || document.size() > 1; }
};

VTRef<VT_TaskSettingBase> findTask(const VT_QVLParameter& set, TaskType type, const std::string& name)
{
    VTRef<VT_ParameterFieldBase> found = set.GetTaskSetting(type, name);
    // The cast gives null both for a missing setting and for one of another class, so callers need
    // a single test.
    return VTRef<VT_TaskSettingBase>(dynamic_cast<VT_TaskSettingBase*>(found.get()));
}

// The single region of a template: 0, -10061 or -10002.
int singleRegion(const VT_QVLParameter& set, const std::string& templateName, VTRef<VT_TargetROIDef>& region)
{
    std::vector<VTRef<VT_TargetROIDef>> regions = set.GetTargetROIDefArray(templateName);
    // A template without a region gets the same EC_COMPLEX_TEMPLATE as one with two or more.
    if (regions.size() != 1)
        return EC_COMPLEX_TEMPLATE;
    region = regions.front();
    return region ? EC_OK : EC_NULL_POINTER;
}

// Hands the code back unchanged, so a caller can fill the message and return in one statement.
int failWith(int code, const std::string& text, char* errorMessage, int errorMessageLength)
{
    QVLParameterBase::CopyStringToBuffer(text, errorMessage, errorMessageLength);
    return code;
}

int failWithCodeText(int code, char* errorMessage, int errorMessageLength)
{
    return failWith(code, OQ_GetErrorString(code), errorMessage, errorMessageLength);
}

int failField(const char* field, char* errorMessage, int errorMessageLength)
{
    // For field "roi" the message starts with "tagSimplifiedLumivexSettings::roi ", followed by
    // the general text for the code.
    return failWith(EC_PARAMETER_VALUE_INVALID,
                    std::string("tagSimplifiedLumivexSettings::") + field + " " +
                        OQ_GetErrorString(EC_PARAMETER_VALUE_INVALID),
                    errorMessage, errorMessageLength);
}

// The record's own fields, tested before anything changes.
int checkRegion(const tagSimplifiedLumivexSettings& s, char* errorMessage, int errorMessageLength)
{
    if (s.roiMeasuredInPercentage != 0 && s.roiMeasuredInPercentage != 1)
        return failField("roiMeasuredInPercentage", errorMessage, errorMessageLength);
    // Both ends of the range are allowed: x = 100 passes, x = 101 is refused. When the flag is 0
    // the points are not percentages and are taken without a range check.
    if (s.roiMeasuredInPercentage == 1) {
        for (const basic_structures::CPoint& point : s.roi.points) {
            if (point.x < 0 || point.x > 100 || point.y < 0 || point.y > 100)
                return failField("roi", errorMessage, errorMessageLength);
        }
    }
    return EC_OK;
}

// A product task changed in place, with what it held before, so a later
// refusal can put it back.
struct AppliedUpdate {
    VTRef<VT_TaskSettingBase> task;
    // Only the part chosen by the barcode flag is read from the task and written back; the other
    // part just holds defaults.
    tagSimplifiedLumivexSettings before;
    bool barcode;
};

void rollBack(std::vector<AppliedUpdate>& applied)
{
    // Messages from the restoring calls land here, so they do not overwrite the reason the caller
    // is about to receive.
    char scratch[kMessageLength];
    // The changes are undone last first, the reverse of the order in which they were made.
    for (auto it = applied.rbegin(); it != applied.rend(); ++it) {
        void* part = it->barcode ? static_cast<void*>(&it->before.barcodeSettings)
                                 : static_cast<void*>(&it->before.labelSettings);
        it->task->UpdateSettings(part, scratch, kMessageLength);
    }
    applied.clear();
}

// One product kind of the record: the task the region keeps, or a new one.
struct KindPlan {
    explicit KindPlan(TaskType kind) : type(kind) {}

    TaskType type;
    // Once the creation step in updateSettings has passed, a wanted plan has exactly one of
    // existing and created, and the later steps dereference one or the other without a further
    // test.
    bool wanted = false;
    VTRef<VT_TaskSettingBase> existing;
    VTRef<VT_TaskSettingBase> created;
};

int createTask(TaskType type, VT_QVLParameter& set, void* part, KindPlan& plan, char* errorMessage,
               int errorMessageLength)
{
    int code = EC_OK;
    // Held at once, so a refused setting is released.
    VTRef<VT_ParameterFieldBase> created(static_cast<VT_ParameterFieldBase*>(
        ProductParaFuncLoader::GetInstance()->CreateSimplifiedTask(type, &set, part, code, errorMessage,
                                                                   errorMessageLength)));
    // The factory was given the message buffer, so its refusal is passed on without writing a text
    // here. The class of the result is tested only after the code.
    if (code != EC_OK)
        return code;
    plan.created = VTRef<VT_TaskSettingBase>(dynamic_cast<VT_TaskSettingBase*>(created.get()));
    if (!plan.created)
        return failWith(EC_UNKNOWN,
                        std::string("CreateSimplifiedTask failed. TaskType: ") + ProductParaFuncLoader::TypeToStr(type),
                        errorMessage, errorMessageLength);
    return EC_OK;
}

int updateSettings(VT_QVLParameter& set, const std::string& templateName, tagSimplifiedLumivexSettings& s,
                   char* errorMessage, int errorMessageLength)
{
    VTRef<VT_LumivexSetting> captureTemplate = set.GetParameter<VT_LumivexSetting>(templateName);
    if (!captureTemplate)
        return failWithCodeText(EC_TEMPLATE_NAME_INVALID, errorMessage, errorMessageLength);
    VTRef<VT_TargetROIDef> region;
    int code = singleRegion(set, templateName, region);
    if (code != EC_OK)
        return failWithCodeText(code, errorMessage, errorMessageLength);

    // Everything this library checks itself is checked before any change.
    code = checkRegion(s, errorMessage, errorMessageLength);
    if (code != EC_OK)
        return code;
    // A value of 10 is 8 + 2 and asks for detected quads and barcodes. Bits 8 and 16 exclude each
    // other, so any value holding both, such as 24, is refused: a single document task can end at
    // only one section.
    const int bits = s.capturedResultItemTypes;
    const bool detectOnly = (bits & kDetectedQuadsBit) != 0;
    const bool normalise = (bits & kNormalizedImagesBit) != 0;
    if (detectOnly && normalise)
        return failWithCodeText(EC_COMPLEX_TEMPLATE, errorMessage, errorMessageLength);
    {
        // The setters are tried on a copy, so a refusal by the second or third leaves the real
        // template as it was. The same values are set on the real one at the end.
        VT_LumivexSetting trial(*captureTemplate);
        if (trial.SetMaxParallelTask(s.maxParallelTasks) != EC_OK)
            return failField("maxParallelTasks", errorMessage, errorMessageLength);
        if (trial.SetTimeout(s.timeout) != EC_OK)
            return failField("timeout", errorMessage, errorMessageLength);
        if (trial.SetMinImageCaptureInterval(s.minImageCaptureInterval) != EC_OK)
            return failField("minImageCaptureInterval", errorMessage, errorMessageLength);
    }
    const RegionTasks tasks(*region);
    if (tasks.IsComplex())
        return failWithCodeText(EC_COMPLEX_TEMPLATE, errorMessage, errorMessageLength);

    KindPlan barcode(TT_BARCODE);
    KindPlan text(TT_TEXT);
    KindPlan document(TT_TABLE);
    barcode.wanted = (bits & kBarcodesBit) != 0;
    text.wanted = (bits & kTextLinesBit) != 0;
    document.wanted = detectOnly || normalise;
    const struct {
        KindPlan* plan;
        const std::vector<std::string>* names;
    } kinds[] = {{&barcode, &tasks.barcode}, {&text, &tasks.text}, {&document, &tasks.document}};
    for (const auto& kind : kinds) {
        // A wanted kind with no name in the region is left without an existing task, which is what
        // makes the creation loop below build one.
        if (!kind.plan->wanted || kind.names->empty())
            continue;
        kind.plan->existing = findTask(set, kind.plan->type, kind.names->front());
        // A barcode or text name without its setting refuses the whole update. A document name
        // gets past this test, and clearing wanted then also keeps the creation loop from making a
        // replacement.
        if (!kind.plan->existing && kind.plan->type != TT_TABLE)
            return failWithCodeText(EC_NULL_POINTER, errorMessage, errorMessageLength);
        // A document name without its setting is dropped from the region.
        if (!kind.plan->existing)
            kind.plan->wanted = false;
    }

    // New settings first: they are not in the set until the very end. The
    // document factory does not read its part.
    const struct {
        KindPlan* plan;
        void* part;
    } parts[] = {{&barcode, &s.barcodeSettings}, {&text, &s.labelSettings}, {&document, &s.labelSettings}};
    for (const auto& kind : parts) {
        if (kind.plan->wanted && !kind.plan->existing) {
            code = createTask(kind.plan->type, set, kind.part, *kind.plan, errorMessage, errorMessageLength);
            if (code != EC_OK)
                return code;
        }
    }

    // Existing product settings change in place; a refusal puts back every
    // one already changed, the refusing one included.
    std::vector<AppliedUpdate> applied;
    // Only the first two entries of parts, barcode and text, are updated from the record. The
    // document entry must stay last, since its part is the label settings merely as a filler.
    for (int i = 0; i < 2; ++i) {
        KindPlan& plan = *parts[i].plan;
        if (!plan.wanted || !plan.existing)
            continue;
        AppliedUpdate undo{plan.existing, {}, plan.type == TT_BARCODE};
        // Fills the record before the task is asked, so a field the task does not write still has
        // a defined value if it is put back.
        writeDefaults(undo.before);
        void* before = undo.barcode ? static_cast<void*>(&undo.before.barcodeSettings)
                                    : static_cast<void*>(&undo.before.labelSettings);
        code = plan.existing->GetSimplifiedSettings(before);
        if (code != EC_OK) {
            // The current task is not in applied yet and has not been changed, so only the earlier
            // ones are restored.
            rollBack(applied);
            return failWithCodeText(code, errorMessage, errorMessageLength);
        }
        // Recorded before the update is tried: a task that refuses halfway through may already
        // have changed some fields and must be restored too.
        applied.push_back(undo);
        code = plan.existing->UpdateSettings(parts[i].part, errorMessage, errorMessageLength);
        if (code != EC_OK) {
            rollBack(applied);
            return code;
        }
    }

    // Nothing below can be refused.
    VT_LocationStruct location;
    VTLX_LocationOffsetStruct& offset = location.GetOffset();
    offset.measuredByPercentage = s.roiMeasuredInPercentage;
    for (int i = 0; i < VTLX_LocationOffsetStruct::kPointCount; ++i)
        offset.points[i] = {s.roi.points[i].x, s.roi.points[i].y};
    region->SetLocation(location);
    // Clearing comes before the loop that adds names back, so a kind that is no longer wanted
    // drops out of the region. If the region had barcode and text tasks and the record asks for 2,
    // only the barcode name returns.
    region->ClearTaskSettingNameArray();
    for (KindPlan* plan : {&barcode, &text, &document}) {
        if (!plan->wanted)
            continue;
        // An existing task is in the set already and needs only its name back in the region. A
        // created one enters the set here, under the region's name.
        if (plan->existing)
            region->AddTaskSettingName(plan->existing->GetName());
        else
            set.AddTaskSetting(region->GetName(), plan->created->GetName(), plan->type,
                               VTRef<VT_ParameterFieldBase>(plan->created.get()));
    }
    if (document.wanted) {
        VT_TaskSettingBase& task = document.existing ? *document.existing : *document.created;
        // The section stored here is what getSimplifiedSettings later reads to tell bit 8 from bit
        // 16.
        VTLX_TerminateSettingStruct terminate;
        if (detectOnly) {
            task.SetStartSetion(ST_REGION_PREDETECTION);
            terminate.section = ST_DOCUMENT_DETECTION;
        } else {
            terminate.section = ST_DOCUMENT_NORMALIZATION;
        }
        task.SetTerminateSetting(terminate);
    }
    // These calls go unchecked because the trial copy has already accepted the same three values.
    captureTemplate->SetOutputRawImage((bits & kOriginalImageBit) != 0 ? 1 : 0);
    captureTemplate->SetMaxParallelTask(s.maxParallelTasks);
    captureTemplate->SetTimeout(s.timeout);
    captureTemplate->SetMinImageCaptureInterval(s.minImageCaptureInterval);
    QVLParameterBase::CopyStringToBuffer(OQ_GetErrorString(EC_OK), errorMessage, errorMessageLength);
    return EC_OK;
}

int getSimplifiedSettings(const VT_QVLParameter& set, const std::string& templateName, tagSimplifiedLumivexSettings& s)
{
    VTRef<VT_LumivexSetting> captureTemplate = set.GetParameter<VT_LumivexSetting>(templateName);
    if (!captureTemplate)
        return EC_TEMPLATE_NAME_INVALID;
    VTRef<VT_TargetROIDef> region;
    int code = singleRegion(set, templateName, region);
    if (code != EC_OK)
        return code;
    const RegionTasks tasks(*region);
    if (tasks.IsComplex())
        return EC_COMPLEX_TEMPLATE;

    // The flags are rebuilt from what is found. One barcode task, a document task ending at
    // ST_DOCUMENT_DETECTION and raw image output give 2 + 8 + 1 = 11.
    s.capturedResultItemTypes = 0;
    const struct {
        TaskType type;
        const std::vector<std::string>* names;
        void* part;
        int bit;
    } products[] = {{TT_BARCODE, &tasks.barcode, &s.barcodeSettings, kBarcodesBit},
                    {TT_TEXT, &tasks.text, &s.labelSettings, kTextLinesBit}};
    for (const auto& product : products) {
        if (product.names->empty())
            continue;
        // A name without its setting is passed over here and its bit stays clear, whereas
        // updateSettings refuses a wanted barcode or text task in that state.
        VTRef<VT_TaskSettingBase> task = findTask(set, product.type, product.names->front());
        if (!task)
            continue;
        code = task->GetSimplifiedSettings(product.part);
        // An error returns at once, so the record may then hold a mix of defaults and values
        // already read.
        if (code != EC_OK)
            return code;
        s.capturedResultItemTypes |= product.bit;
    }
    if (!tasks.document.empty()) {
        // Any terminate section other than ST_DOCUMENT_DETECTION is reported as normalized images.
        VTRef<VT_TaskSettingBase> task = findTask(set, TT_TABLE, tasks.document.front());
        if (task)
            s.capturedResultItemTypes |= task->GetTerminateSetting().section == ST_DOCUMENT_DETECTION
                                             ? kDetectedQuadsBit
                                             : kNormalizedImagesBit;
    }
    if (captureTemplate->GetOutputRawImage())
        s.capturedResultItemTypes |= kOriginalImageBit;
    s.maxParallelTasks = captureTemplate->GetMaxParallelTask();
    s.timeout = captureTemplate->GetTimeout();

    const VTLX_LocationOffsetStruct& offset = region->GetLocation().GetOffset();
    s.roiMeasuredInPercentage = offset.GetMeasuredByPercentage() ? 1 : 0;
    // Without points of its own the region keeps the default corners that the entry point wrote
    // beforehand.
    if (offset.HasPoints()) {
        for (int i = 0; i < VTLX_LocationOffsetStruct::kPointCount; ++i) {
            s.roi.points[i].x = offset.points[i][0];
            s.roi.points[i].y = offset.points[i][1];
        }
    }
    s.minImageCaptureInterval = captureTemplate->GetMinImageCaptureInterval();
    return EC_OK;
}

}  // namespace

int FKW_GetSimplifiedSettings(QVLParameterBase* base, const char* templateName, tagSimplifiedLumivexSettings* settings)
{
    return CallGuarded<int>("FKW_GetSimplifiedSettings", EC_UNKNOWN, [&]() -> int {
        static const char kName[] = "FKW_GetSimplifiedSettings";
        VTLog::m_instance.WriteFuncStartLog(1, kName);
        const std::clock_t start = std::clock();
        VT_QVLParameter* set = AsParameterSet(base);
        if (!set || !settings)
            return EC_NULL_POINTER;
        // Done before the name is tested, so a null templateName returns its error together with a
        // record full of defaults. Fields of kinds the template lacks keep these values too.
        writeDefaults(*settings);
        if (!templateName)
            return EC_TEMPLATE_NAME_INVALID;
        const int code = getSimplifiedSettings(*set, templateName, *settings);
        // The end entry is logged only on success; a start entry without one marks a call that
        // failed.
        if (code == EC_OK)
            VTLog::m_instance.WriteFuncEndLog(1, kName, elapsedMs(start));
        return code;
    });
}

int FKW_UpdateSettings(QVLParameterBase* base, const char* templateName, tagSimplifiedLumivexSettings* settings,
                       char* errorMessage, int errorMessageLength)
{
    return CallGuarded<int>("FKW_UpdateSettings", EC_UNKNOWN, [&]() -> int {
        static const char kName[] = "FKW_UpdateSettings";
        VTLog::m_instance.WriteFuncStartLog(1, kName);
        const std::clock_t start = std::clock();
        VT_QVLParameter* set = AsParameterSet(base);
        // One message serves both a null settings pointer and a base that is null or of another
        // class, as AsParameterSet gives null for either.
        if (!set || !settings)
            return failWithCodeText(EC_NULL_POINTER, errorMessage, errorMessageLength);
        if (!templateName)
            return failWithCodeText(EC_TEMPLATE_NAME_INVALID, errorMessage, errorMessageLength);
        const int code = updateSettings(*set, templateName, *settings, errorMessage, errorMessageLength);
        if (code == EC_OK)
            VTLog::m_instance.WriteFuncEndLog(1, kName, elapsedMs(start));
        return code;
    });
}
