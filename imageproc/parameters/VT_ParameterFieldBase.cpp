/*
 * Reads a parameter object from JSON through a table with one reader for each key, and supplies
 * the helpers that derived types use to fill that table. ReadJson rebuilds the table by calling
 * init(), where a derived type registers readers bound to its own members; ReadAllMembers then
 * runs the reader of each key present, and checkMembers judges the values together at the end. The
 * Init helpers turn parallel lists of keys, members and limits into such readers. A cached hash
 * text sits beside the members under its own mutex.
 */
#include "falvex/VT_ParameterFieldBase.h"

#include <algorithm>

#include "falvex/VTRegexPattern.h"

namespace veltrosan {

namespace {

// Appends the elements of json[key] (absent: nothing) to out; a value that is
// not an array, or an element that fails isType, is a type error.
template <typename T, typename IsType, typename AsType>
int ReadArrayOf(const VT_ParameterFieldBase& owner, const Json::Value& json, const std::string& key,
                std::vector<T>& out, std::string& errorText, IsType isType, AsType asType)
{
    const Json::Value& value = json[key];
    if (value.isNull())
        return EC_OK;
    if (!value.isArray()) {
        errorText = owner.GetParaName() + ":" + key + " inValid";
        return EC_JSON_TYPE_INVALID;
    }
    // Elements before a bad one have already been appended when the error is returned, which is
    // why the array readers below pass a fresh local list and store it after success.
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        if (!isType(value[i])) {
            errorText = owner.GetParaName() + ":" + key + "[" + std::to_string(i) + "]" + " inValid";
            return EC_JSON_TYPE_INVALID;
        }
        out.push_back(asType(value[i]));
    }
    return EC_OK;
}

}  // namespace

VT_ParameterFieldBase::VT_ParameterFieldBase() = default;

// The key table is not copied, because its readers hold pointers to the other object's members and
// would write there. The hash text is fetched through the locking getter, as another thread may be
// filling it.
VT_ParameterFieldBase::VT_ParameterFieldBase(const VT_ParameterFieldBase& other)
    : VTObjectBase(other),
      m_name(other.m_name),
      m_libraryFileName(other.m_libraryFileName),
      m_libraryParameters(other.m_libraryParameters),
      m_hashValueText(other.GetHashValueText())
{
}

VT_ParameterFieldBase& VT_ParameterFieldBase::operator=(const VT_ParameterFieldBase& other)
{
    if (this == &other)
        return *this;
    VTObjectBase::operator=(other);
    m_name = other.m_name;
    m_libraryFileName = other.m_libraryFileName;
    m_libraryParameters = other.m_libraryParameters;
    // The source's lock is released before this object's lock is taken, so two objects assigned to
    // each other from two threads cannot deadlock. The copied text stays cached until
    // SetHashValueText changes it.
    SetHashValueText(other.GetHashValueText());
    // Readers registered here point at this object's members; they stay
    // valid, but the next ReadJson rebuilds them anyway.
    return *this;
}

VT_ParameterFieldBase::~VT_ParameterFieldBase() = default;

std::string VT_ParameterFieldBase::GetBaseName() const
{
    return std::string();
}

void VT_ParameterFieldBase::init()
{
    InitStringMembers({"Name", "LibraryFileName", "LibraryParameters"},
                      {&m_name, &m_libraryFileName, &m_libraryParameters});
}

// Default for types whose values do not depend on one another. An override returns an error code
// to make ReadJson fail.
int VT_ParameterFieldBase::checkMembers(std::string& /*errorText*/)
{
    return EC_OK;
}

std::string VT_ParameterFieldBase::GetHashValueText() const
{
    std::lock_guard<std::mutex> lock(m_hashMutex);
    return m_hashValueText;
}

void VT_ParameterFieldBase::SetHashValueText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_hashMutex);
    m_hashValueText = text;
}

// Returns the cached text and builds it on first use. make runs with the mutex held, so concurrent
// callers do not build it twice, but make must not call the hash methods of this same object,
// because std::mutex is not recursive. An empty result is not remembered, and the next call runs
// make again.
std::string VT_ParameterFieldBase::FillHashValueText(const std::function<std::string()>& make) const
{
    std::lock_guard<std::mutex> lock(m_hashMutex);
    if (m_hashValueText.empty())
        m_hashValueText = make();
    return m_hashValueText;
}

// Clearing first drops keys of an earlier run, so the table holds just what the current init()
// registers.
void VT_ParameterFieldBase::RebuildKeyTable()
{
    m_keyTable.clear();
    init();
}

// Reads over the present values: members whose keys are absent keep what they had, which lets a
// template override a base. JSON null counts as an object without keys and still goes through
// checkMembers. A failure part way leaves the keys read before it in place.
int VT_ParameterFieldBase::ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys)
{
    RebuildKeyTable();
    if (json.isObject()) {
        int code = ReadAllMembers(json, errorText, skipKeys, false);
        if (code != EC_OK)
            return code;
    } else if (!json.isNull()) {
        return VTHandleError(EC_JSON_TYPE_INVALID, GetParaName(), errorText, errorText);
    }
    return checkMembers(errorText);
}

Json::Value VT_ParameterFieldBase::GenerateJson(bool /*flag*/) const
{
    Json::Value out(Json::objectValue);
    out["Name"] = m_name;
    return out;
}

void VT_ParameterFieldBase::AppendArrayJson(const std::vector<std::string>& keys,
                                            const std::vector<std::vector<int>>& lists, Json::Value& json)
{
    // The shorter list sets the count: three keys with two lists write two entries.
    const std::size_t n = std::min(keys.size(), lists.size());
    for (std::size_t i = 0; i < n; ++i)
        json[keys[i]] = GenerateJson<int>(lists[i], false);
}

void VT_ParameterFieldBase::RegisterReader(const std::string& key, Reader reader)
{
    // A second registration for the same key replaces the first; InitPatternMembers and derived
    // types can rely on this to refine a reader.
    m_keyTable[key] = std::move(reader);
}

// The result points into the table, so it must not be kept across RebuildKeyTable.
const VT_ParameterFieldBase::Reader* VT_ParameterFieldBase::FindReader(const std::string& key) const
{
    auto it = m_keyTable.find(key);
    return it == m_keyTable.end() ? nullptr : &it->second;
}

bool VT_ParameterFieldBase::IsSkipped(const VTSkipKeys& skipKeys, const std::string& key)
{
    return std::find(skipKeys.begin(), skipKeys.end(), key) != skipKeys.end();
}

// Registers a range-checked reader for each key. With limits 1 and 9, a 9 is stored, a 10 gives
// EC_JSON_VALUE_INVALID, and -1 is stored although it lies below the minimum. Lists of unequal
// length are refused before a reader is registered. The member pointers are captured raw, so they
// must point to members that live as long as this object.
int VT_ParameterFieldBase::InitIntMembers(const std::vector<std::string>& keys, const std::vector<int*>& members,
                                          const std::vector<int>& minimums, const std::vector<int>& maximums)
{
    if (keys.size() != members.size() || keys.size() != minimums.size() || keys.size() != maximums.size())
        return EC_JSON_KEY_INVALID;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string key = keys[i];
        int* member = members[i];
        const int low = minimums[i];
        const int high = maximums[i];
        RegisterReader(key, [this, key, member, low, high](const Json::Value& object, std::string& errorText) {
            // ReadInt leaves this 0 for a JSON null, and the range test then applies: null is
            // stored as 0 where the minimum is 0 and refused where it is 1.
            int value = 0;
            int code = ReadInt(object, key, value, errorText);
            // Has to come before the range test, which would refuse -1 for a minimum of 0 or more.
            if (code == EC_OK && value == -1) {
                // "-1" is the template's word for "not given"; the users of
                // the member map it to the key's default.
                *member = value;
                return code;
            }
            if (code != EC_OK) {
                errorText = GetParaName() + " " + key + ":" + " ReadInt failed";
                return code;
            }
            if (value < low || value > high) {
                errorText = GetParaName() + " " + key + ":" + " : Value out of range;";
                return static_cast<int>(EC_JSON_VALUE_INVALID);
            }
            *member = value;
            return static_cast<int>(EC_OK);
        });
    }
    return EC_OK;
}

int VT_ParameterFieldBase::InitStringMembers(const std::vector<std::string>& keys,
                                             const std::vector<std::string*>& members)
{
    if (keys.size() != members.size())
        return EC_JSON_KEY_INVALID;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string key = keys[i];
        std::string* member = members[i];
        RegisterReader(key, [this, key, member](const Json::Value& object, std::string& errorText) {
            // A JSON null leaves this empty, so an explicit null clears the member, whereas an
            // absent key does not reach the reader.
            std::string value;
            int code = ReadString(object, key, value, errorText);
            if (code != EC_OK) {
                errorText = GetParaName() + " " + key + ":" + " ReadString failed";
                return code;
            }
            *member = value;
            return static_cast<int>(EC_OK);
        });
    }
    return EC_OK;
}


// Registers string readers that also require the text to compile as a pattern. It builds on
// InitStringMembers, which has put a reader in the table for each key by the time the loop looks
// it up.
int VT_ParameterFieldBase::InitPatternMembers(const std::vector<std::string>& keys,
                                              const std::vector<std::string*>& members)
{
    const int code = InitStringMembers(keys, members);
    if (code != EC_OK)
        return code;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string key = keys[i];
        std::string* member = members[i];
        // The plain string reader first, then the pattern check.
        const Reader readString = *FindReader(key);
        // The earlier reader is captured as a copy, since this call overwrites its table entry.
        RegisterReader(key, [this, key, member, readString](const Json::Value& object, std::string& errorText) {
            // The string reader writes straight into the member, so the old text is saved to be
            // put back if the new one does not compile. An empty text is accepted without a check.
            std::string before = *member;
            const int read = readString(object, errorText);
            if (read != EC_OK)
                return read;
            if (!member->empty() && !VTRegexPattern::IsValidPattern(*member)) {
                *member = std::move(before);
                errorText = GetParaName() + " " + key + ":" + " : Value out of range;";
                return static_cast<int>(EC_JSON_VALUE_INVALID);
            }
            return static_cast<int>(EC_OK);
        });
    }
    return EC_OK;
}

int VT_ParameterFieldBase::InitStringArrayMembers(const std::vector<std::string>& keys,
                                                  const std::vector<std::vector<std::string>*>& members,
                                                  const std::vector<bool>& allowEmpty)
{
    if (keys.size() != members.size() || keys.size() != allowEmpty.size())
        return EC_JSON_KEY_INVALID;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string key = keys[i];
        std::vector<std::string>* member = members[i];
        const bool emptyAllowed = allowEmpty[i];
        RegisterReader(key, [this, key, member, emptyAllowed](const Json::Value& object, std::string& errorText) {
            std::vector<std::string> list;
            int code = ReadStringArray(object, key, list, errorText);
            if (code != EC_OK)
                return code;
            // Covers both [] and a JSON null, as either leaves the list empty.
            if (list.empty() && !emptyAllowed) {
                errorText = "Null " + GetParaName() + "is invalid";
                return static_cast<int>(EC_JSON_VALUE_INVALID);
            }
            *member = std::move(list);
            return static_cast<int>(EC_OK);
        });
    }
    return EC_OK;
}

// Registers readers for arrays of a fixed length, which is the length of that key's limit lists,
// with separate limits for each position. Unlike the single int reader it has no exception for -1,
// so a position with minimum 0 refuses it. A JSON null reads as an empty list and fails the length
// test unless the limits are empty too.
int VT_ParameterFieldBase::InitIntArrayMembers(const std::vector<std::string>& keys,
                                               const std::vector<std::vector<int>*>& members,
                                               const std::vector<std::vector<int>>& minimums,
                                               const std::vector<std::vector<int>>& maximums)
{
    if (keys.size() != members.size() || keys.size() != minimums.size() || keys.size() != maximums.size())
        return EC_JSON_KEY_INVALID;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (minimums[i].size() != maximums[i].size())
            return EC_JSON_VALUE_INVALID;
        const std::string key = keys[i];
        std::vector<int>* member = members[i];
        const std::vector<int> low = minimums[i];
        const std::vector<int> high = maximums[i];
        RegisterReader(key, [this, key, member, low, high](const Json::Value& object, std::string& errorText) {
            std::vector<int> list;
            int code = ReadIntArray(object, key, list, errorText);
            if (code != EC_OK) {
                errorText = GetParaName() + " " + key + ":" + " ReadIntArray failed";
                return code;
            }
            if (list.size() != low.size()) {
                errorText = GetParaName() + " " + key + ":" + " Array format error";
                return static_cast<int>(EC_JSON_VALUE_INVALID);
            }
            for (std::size_t j = 0; j < list.size(); ++j) {
                if (list[j] < low[j] || list[j] > high[j]) {
                    errorText = GetParaName() + " " + key + ":" + " : Value out of range;";
                    return static_cast<int>(EC_JSON_VALUE_INVALID);
                }
            }
            *member = std::move(list);
            return static_cast<int>(EC_OK);
        });
    }
    return EC_OK;
}

// A null or absent value is a success that leaves out untouched, so the caller's initial value
// serves as the default.
int VT_ParameterFieldBase::ReadInt(const Json::Value& json, const std::string& key, int& out,
                                   std::string& errorText) const
{
    const Json::Value& value = json[key];
    if (value.isNull())
        return EC_OK;
    // isInt also fails for whole numbers outside the int range, so asInt below cannot overflow.
    if (!value.isInt()) {
        errorText = GetParaName() + ":" + key + " inValid";
        return EC_JSON_TYPE_INVALID;
    }
    out = value.asInt();
    return EC_OK;
}

int VT_ParameterFieldBase::ReadString(const Json::Value& json, const std::string& key, std::string& out,
                                      std::string& errorText) const
{
    const Json::Value& value = json[key];
    if (value.isNull())
        return EC_OK;
    if (!value.isString()) {
        errorText = GetParaName() + ":" + key + " inValid";
        return EC_JSON_TYPE_INVALID;
    }
    out = value.asString();
    return EC_OK;
}

int VT_ParameterFieldBase::ReadIntArray(const Json::Value& json, const std::string& key, std::vector<int>& out,
                                        std::string& errorText) const
{
    return ReadArrayOf(*this, json, key, out, errorText, [](const Json::Value& v) { return v.isInt(); },
                       [](const Json::Value& v) { return v.asInt(); });
}

int VT_ParameterFieldBase::ReadStringArray(const Json::Value& json, const std::string& key,
                                           std::vector<std::string>& out, std::string& errorText) const
{
    return ReadArrayOf(*this, json, key, out, errorText, [](const Json::Value& v) { return v.isString(); },
                       [](const Json::Value& v) { return v.asString(); });
}

// The value is one string with bracketed groups, not a JSON array: "[1,3-5][7]" gives {1,3,4,5}
// and {7}. Characters outside the brackets are ignored and empty groups are dropped. An absent key
// clears out and succeeds.
int VT_ParameterFieldBase::ReadMutiIntArray(const Json::Value& json, const std::string& key,
                                            std::vector<std::vector<int>>& out, std::string& errorText) const
{
    std::string text;
    int code = ReadString(json, key, text, errorText);
    if (code != EC_OK)
        return code;
    out.clear();
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find('[', pos);
        if (open == std::string::npos)
            break;
        const std::size_t close = text.find(']', open + 1);
        if (close == std::string::npos)
            break;  // an unclosed group ends the text
        std::vector<int> values;
        // The piece passed on excludes both brackets: for "[7]" open is 0 and close is 2, which
        // leaves one character.
        code = VT_CommonFunc::ParseNumberStringToIntArray(text.substr(open + 1, close - open - 1), values);
        if (code != EC_OK) {
            errorText = GetParaName() + " " + key + ":" + " too many values";
            return code;
        }
        if (!values.empty())
            out.push_back(std::move(values));
        // Continuing after the closing bracket moves the search forward on each turn, so the loop
        // ends.
        pos = close + 1;
    }
    return EC_OK;
}

// Goes by the keys in the JSON, not by those in the table, so an absent key never runs its reader.
// "Direction" is read before "Mode" whatever the template's order, so a reader must not depend on
// a key that sorts later; such checks belong in checkMembers.
int VT_ParameterFieldBase::ReadAllMembers(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys,
                                          bool ignoreUnknown)
{
    // jsoncpp lists member names in ascending byte order.
    for (const std::string& key : json.getMemberNames()) {
        // Skipping comes before the lookup, so a skipped key needs no reader and raises no error.
        if (IsSkipped(skipKeys, key))
            continue;
        const Reader* reader = FindReader(key);
        if (!reader) {
            if (ignoreUnknown)
                continue;
            errorText = GetParaName() + ":" + key + " invalid";
            return EC_JSON_KEY_INVALID;
        }
        // The reader receives the whole object and picks out its own key.
        int code = (*reader)(json, errorText);
        if (code != EC_OK) {
            // Replaces the text the reader wrote, so the message names the key, while the code
            // still tells a wrong type from a wrong value.
            errorText = GetParaName() + ":" + key + " invalid";
            return code;
        }
    }
    return EC_OK;
}

}  // namespace veltrosan
