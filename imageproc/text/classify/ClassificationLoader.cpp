/*
 * Keeps a process-wide registry of classifier networks and character filters, and runs images
 * through the networks. CreateNetModel builds the copies of a network and files them under a name,
 * or attaches them to a registered base model when the name carries the assist marker, so a base
 * must be created before its assists. LVZ_PreDictMat picks one network by record, group and index
 * and turns its raw outputs into ranked label scores. The loader's own lock guards the registry
 * and a lock in each network guards its runs; building and running happen outside the registry
 * lock, so slow work does not hold up lookups.
 */
#include "falvex/ClassificationLoader.h"

#include <algorithm>
#include <fstream>
#include <mutex>

#include <opencv2/core.hpp>

#include "falvex/DealLineFeed.h"
#include "falvex/VTMatrix.h"
#include "ostrune/ErrorCode.h"
#include "text/classify/ClassifierNetLibrary.h"

namespace veltrosan {

namespace {

const char kAssistMarker[] = "_Assist_";
constexpr int kInputSide = 32;

// A function-local static is initialised on first use, so the mutex is ready even for a call made
// during static initialisation.
std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Empty lines are kept, because a label's line index is its output index. A final line feed
// therefore adds an empty label: "A\n" gives "A" and "".
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The network library, or the error a network that cannot be read gives, so
// callers meet one failure path either way.
const ClassifierNetLibrary& NetLibrary()
{
    const ClassifierNetLibrary* library = ClassifierNetLibrary::Get();
    if (!library)
        CV_Error(cv::Error::StsError, "the classifier network library FalvexClassifierNet cannot be loaded");
    return *library;
}

}  // namespace

NetModelInfo::NetModelInfo() : copyCount(0) {}
NetModelInfo::~NetModelInfo() = default;

ClassificationLoader* ClassificationLoader::m_Instance = nullptr;

ClassificationLoader::ClassificationLoader() = default;
ClassificationLoader::~ClassificationLoader() = default;

// The lock covers the creation of the instance, not its later use. The pointer is valid until
// ReleaseClassificationLoader; the next call after that makes a new, empty loader.
ClassificationLoader* ClassificationLoader::GetInstance()
{
    std::lock_guard<std::mutex> hold(instanceMutex());
    if (!m_Instance)
        m_Instance = new ClassificationLoader();
    return m_Instance;
}

void ClassificationLoader::ReleaseClassificationLoader()
{
    std::lock_guard<std::mutex> hold(instanceMutex());
    delete m_Instance;
    m_Instance = nullptr;
}

bool ClassificationLoader::PoolIsEmpty() const
{
    VTAutoLock<SyncObject> hold(*this);
    return m_models.empty();
}

int ClassificationLoader::CreateNetModel(const std::string& name, const std::string& description,
                                         const std::string& labels, const std::string& weights, int copies)
{
    std::string normalised = labels;
    DealLineFeed(normalised);
    // The last marker splits the name, so "X_Assist_1_Assist_Z" looks for the base "X_Assist_1". A
    // marker at position 0 would leave an empty base name, and such a name is registered as a
    // model of its own.
    size_t marker = name.rfind(kAssistMarker);
    if (marker != std::string::npos && marker > 0) {
        std::string baseName = name.substr(0, marker);
        // The lock is dropped before the networks are built. AddAssistNetModel therefore looks the
        // base up again instead of relying on this answer.
        bool baseRegistered;
        {
            VTAutoLock<SyncObject> hold(*this);
            baseRegistered = m_models.count(baseName) != 0;
        }
        if (baseRegistered) {
            AddAssistNetModel(baseName, name, description, normalised, weights);
            return 0;
        }
    }
    AddNewNetModel(name, description, normalised, weights, copies);
    return 0;
}

void ClassificationLoader::AddNewNetModel(const std::string& name, const std::string& description,
                                          const std::string& labels, const std::string& weights, int copies)
{
    // A negative count becomes 0, which registers a record without groups; predictions on it add
    // no results.
    const int count = std::max(copies, 0);
    // Everything is built before the registry changes, so a network that
    // fails to build leaves no half-made record behind.
    std::vector<VTRef<DNNInfo>> mains(count);
    for (VTRef<DNNInfo>& net : mains)
        GenerateNetByBuffer(net, name, description, labels, weights);

    VTAutoLock<SyncObject> hold(*this);
    // For a new name, operator[] inserts a null reference that is filled at once. For a known name
    // the record object is kept, so pointers handed out earlier still match it.
    VTRef<NetModelInfo>& record = m_models[name];
    if (!record)
        record.reset(new NetModelInfo());
    record->copyCount = count;
    record->groups.resize(count);
    SetCharacterFlag(labels, record->characterFlag);
    for (int i = 0; i < count; ++i)
        record->groups[i].mainNet = mains[i];
}

// The number of networks comes from the base's copyCount, which gives each group its own copy of
// the assist. The count passed to CreateNetModel has no effect on this path.
void ClassificationLoader::AddAssistNetModel(const std::string& baseName, const std::string& fullName,
                                             const std::string& description, const std::string& labels,
                                             const std::string& weights)
{
    int copies;
    {
        VTAutoLock<SyncObject> hold(*this);
        auto found = m_models.find(baseName);
        if (found == m_models.end())
            return;
        copies = found->second->copyCount;
    }
    std::vector<VTRef<DNNInfo>> nets(std::max(copies, 0));
    for (VTRef<DNNInfo>& net : nets)
        GenerateNetByBuffer(net, fullName, description, labels, weights);

    VTAutoLock<SyncObject> hold(*this);
    auto found = m_models.find(baseName);
    if (found == m_models.end())
        return;
    NetModelInfo& record = *found->second;
    if (static_cast<int>(record.groups.size()) != copies)
        return;  // the base was rebuilt meanwhile; its copies no longer match these
    // The groups' assistNets, assistLabelStrings and assistFlags grow together under one lock, so
    // a given netIndex means the same assist in each of them.
    for (int i = 0; i < copies; ++i)
        record.groups[i].assistNets.push_back(nets[i]);
    record.assistLabelStrings.push_back(GetLabelStr(labels));
    CharacterFlag flag;
    SetCharacterFlag(labels, flag);
    record.assistFlags.push_back(flag);
}

void ClassificationLoader::GenerateNetByBuffer(VTRef<DNNInfo>& target, const std::string& name,
                                               const std::string& description, const std::string& labels,
                                               const std::string& weights)
{
    // The library hands its exception back as a value, and it is rethrown on this side of the
    // library boundary. Target may still be null at that point, hence the test before the name is
    // set.
    std::exception_ptr error = NetLibrary().Build(target, description, weights);
    if (target)
        target->name = name;
    if (error)
        std::rethrow_exception(error);
    DNNInfo& info = *target;
    info.labels = splitLines(labels);
}

// Takes the last character of each non-empty line: "0\n1\n\nA" gives "01A". Empty lines are
// skipped, so positions in the result need not match output indexes.
std::string ClassificationLoader::GetLabelStr(const std::string& labels)
{
    std::string result;
    for (const std::string& line : splitLines(labels))
        if (!line.empty())
            result.push_back(line.back());
    return result;
}

// Adds class bits to the flag and clears none. I, J and 1 set nothing, so the labels "1\nI\nJ"
// leave the flag as it was.
void ClassificationLoader::SetCharacterFlag(const std::string& labels, CharacterFlag& flag)
{
    for (char c : GetLabelStr(labels)) {
        if (c >= 'a' && c <= 'z')
            flag.SetLowcase();
        else if (c >= 'A' && c <= 'Z' && c != 'I' && c != 'J')
            flag.SetUpcase();
        else if (c >= '0' && c <= '9' && c != '1')
            flag.SetNumber();
        else if (c == ' ')
            flag.SetSpace();
        else if (c == ':')
            flag.SetColon();
        else if (c == '-')
            flag.SetMinusSign();
        else if (c == '_')
            flag.SetUnderline();
        else if (c == '.')
            flag.SetDot();
    }
}

// This is more than a query: a model with too few copies is removed, so that the caller can create
// it again with enough. With 2 copies registered, asking for 2 returns 1, while asking for 4
// erases the model and returns 0.
int ClassificationLoader::IsExistNetModel(const std::string& name, int copies)
{
    VTRef<NetModelInfo> erased;  // released after the lock, with its networks
    VTAutoLock<SyncObject> hold(*this);
    auto found = m_models.find(name);
    if (found == m_models.end())
        return 0;
    if (found->second->copyCount >= copies)
        return 1;
    erased = found->second;
    m_models.erase(found);
    return 0;
}

// The registry owns the record, and the pointer can go stale once the model is erased. Passing it
// back to the prediction and flag methods still works, because they look it up through
// findRegistered first.
NetModelInfo* ClassificationLoader::GetNetModelInfoByName(const std::string& name) const
{
    VTAutoLock<SyncObject> hold(*this);
    auto found = m_models.find(name);
    return found == m_models.end() ? nullptr : found->second.get();
}

// Compares addresses without dereferencing the argument, so a pointer to an erased record can be
// passed in. The caller must hold the registry lock, and must keep it while using the result.
NetModelInfo* ClassificationLoader::findRegistered(const NetModelInfo* record) const
{
    if (!record)
        return nullptr;
    for (const auto& entry : m_models)
        if (entry.second.get() == record)
            return entry.second.get();
    return nullptr;
}

// Index -1 means the main network, 0 and up the assists in the order they were added. An unknown
// record or index gives an empty flag.
CharacterFlag ClassificationLoader::GetModelCharacterFlag(const NetModelInfo* record, int netIndex) const
{
    VTAutoLock<SyncObject> hold(*this);
    const NetModelInfo* live = findRegistered(record);
    if (!live)
        return CharacterFlag();
    if (netIndex == -1)
        return live->characterFlag;
    if (netIndex >= 0 && netIndex < static_cast<int>(live->assistFlags.size()))
        return live->assistFlags[netIndex];
    return CharacterFlag();
}

CharacterFlag ClassificationLoader::GetMainCharacterFlag(const NetModelInfo* record) const
{
    return GetModelCharacterFlag(record, -1);
}

void ClassificationLoader::LVZ_PreDictMat(const NetModelInfo* record, int groupSelector, int netIndex,
                                          VTMatrix* image, PredictResultList& results) const
{
    // This reference keeps the network alive after the registry lock is released, even if another
    // thread erases the model during the run.
    VTRef<DNNInfo> net;
    {
        VTAutoLock<SyncObject> hold(*this);
        const NetModelInfo* live = findRegistered(record);
        if (!live || live->groups.empty() || groupSelector < 0)
            return;
        // The selector wraps round the groups, so a caller can pass a plain thread number: 5 with
        // 4 groups picks group 1. Negative selectors were turned away above, since the unsigned
        // remainder would not suit them.
        const NetGroup& group = live->groups[groupSelector % live->groups.size()];
        if (netIndex == -1)
            net = group.mainNet;
        else if (netIndex >= 0 && netIndex < static_cast<int>(group.assistNets.size()))
            net = group.assistNets[netIndex];
    }
    if (!net)
        return;
    PredictResultList predicted;
    {
        // Threads that land on the same copy take turns here, while threads on different copies
        // run side by side.
        std::lock_guard<std::mutex> hold(net->lock);
        DNNPredict(*net, image, predicted);
    }
    // A failed run throws above and leaves the caller's list as it was.
    results.reserve(results.size() + predicted.size());
    // Unlabelled outputs are dropped after scoring, so the remaining scores keep their share of
    // the full sum. Outputs 1, 1 and 2 with one label "P" give P a score of 1 / 10 * 100 = 10.
    for (auto& entry : predicted)
        if (!entry.first.empty())
            results.push_back(std::move(entry));
}

void ClassificationLoader::DNNPredict(DNNInfo& net, VTMatrix* image, PredictResultList& results)
{
    if (!image || image->empty())
        CV_Error(cv::Error::StsBadArg, "no image to classify");
    cv::Mat output;
    if (std::exception_ptr error = NetLibrary().Forward(net, image->GetMat(), kInputSide, output))
        std::rethrow_exception(error);
    // The values are read through a float pointer below, so another depth must be refused here.
    if (output.empty() || output.depth() != CV_32F)
        CV_Error(cv::Error::StsUnmatchedFormats, "the network gives no class values");
    // One row of class values, whatever the output's shape.
    cv::Mat rows = output.reshape(1, output.size[0]);
    const float* values = rows.ptr<float>(0);
    const int n = rows.cols;

    // Scores are cubes relative to the sum of the positive cubes, which widens the lead of the
    // strongest output. Values 1, 2 and -1 give the sum 9 and the scores 11.1, 88.9 and -11.1; a
    // negative value stays out of the sum but keeps its sign.
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        if (values[i] > 0)
            sum += static_cast<float>(static_cast<double>(values[i]) * values[i] * values[i]);

    results.reserve(std::max(results.capacity(), results.size() + static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        // No positive output: nothing stands out, so every score is 0.
        const float score = sum > 0 ? static_cast<float>(v * v * v / sum * 100.0) : 0.0f;
        // An output past the last label gets an empty name, which LVZ_PreDictMat filters out.
        results.emplace_back(i < static_cast<int>(net.labels.size()) ? net.labels[i] : std::string(), score);
    }
    // The labels were attached before sorting, because the output index is lost here. The order of
    // equal scores is unspecified.
    std::sort(results.begin(), results.end(), ComparePredictResult);
}

// Characters before a heading count as excluded. If any included character was read, the include
// set is stored and the exclude set is dropped: "exclude", "AB", "include", "7" stores true with
// {7}. A second call for the same name replaces its list.
int ClassificationLoader::AddFilterCharList(const std::string& name, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return EC_FILE_NOT_FOUND;
    std::set<char> include;
    std::set<char> exclude;
    std::set<char>* current = &exclude;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();  // files written with CR LF line ends
        if (line == "include") {
            current = &include;
            continue;
        }
        if (line == "exclude") {
            current = &exclude;
            continue;
        }
        for (char c : line)
            if (c != ' ' && c != '\t')
                current->insert(c);
    }
    // The loop ends both at the end of the file and on a read error. Returning on an error leaves
    // the list stored earlier in place.
    if (file.bad())
        return EC_FILE_NOT_FOUND;
    VTAutoLock<SyncObject> hold(*this);
    m_filters[name] = include.empty() ? FilterCharList(false, exclude) : FilterCharList(true, include);
    return 0;
}

// The pointer leads into the registry itself, so a later AddFilterCharList for the same name
// changes the list it points to.
const FilterCharList* ClassificationLoader::GetFilterCharList(const std::string& name) const
{
    VTAutoLock<SyncObject> hold(*this);
    auto found = m_filters.find(name);
    return found == m_filters.end() ? nullptr : &found->second;
}

bool ComparePredictResult(const std::pair<std::string, float>& a, const std::pair<std::string, float>& b)
{
    return a.second > b.second;
}

}  // namespace veltrosan

void ReleaseClassificationLoader()
{
    // A process that never built a network has no protobuf state to end.
    if (const veltrosan::ClassifierNetLibrary* library = veltrosan::ClassifierNetLibrary::IfLoaded())
        library->Shutdown();
    veltrosan::ClassificationLoader::ReleaseClassificationLoader();
}
