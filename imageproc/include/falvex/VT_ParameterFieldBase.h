#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

#include "falvex/VTHandleError.h"
#include "falvex/VT_CommonFunc.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/VTExport.h"
#include "ostrune/VTObjectBase.h"

namespace veltrosan {

using VTSkipKeys = std::vector<std::string>;

// Base of every object a JSON template describes. A class lists its keys in
// init(); the base walks a JSON object through that key table and does all
// type checks, bound checks and error texts.
class VT_API VT_ParameterFieldBase : public VTObjectBase {
public:
    // Reads one member out of the JSON object being read; 0 on success.
    using Reader = std::function<int(const Json::Value& object, std::string& errorText)>;

    VT_ParameterFieldBase();
    // The copy has no key table; its next ReadJson builds its own.
    VT_ParameterFieldBase(const VT_ParameterFieldBase& other);
    VT_ParameterFieldBase& operator=(const VT_ParameterFieldBase& other);
    ~VT_ParameterFieldBase() override;

    // Kind name that error texts start with.
    virtual std::string GetParaName() const = 0;
    // Name of the object this one inherits from.
    virtual std::string GetBaseName() const;
    virtual int ReadJson(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys = VTSkipKeys());
    virtual Json::Value GenerateJson(bool flag = false) const;
    // Builds the key table. The base's own registers "Name",
    // "LibraryFileName" and "LibraryParameters"; a class may skip it.
    virtual void init() = 0;
    // Validation after reading.
    virtual int checkMembers(std::string& errorText);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetLibFileName() const { return m_libraryFileName; }
    std::string& GetLibFileName() { return m_libraryFileName; }
    const std::string& GetLibParas() const { return m_libraryParameters; }
    std::string& GetLibParas() { return m_libraryParameters; }

    // Hash id of a mode's text form, filled once by the first stage that
    // needs it; stages on several threads may race for it.
    std::string GetHashValueText() const;
    void SetHashValueText(const std::string& text);
    // Fills the text with make() when it is empty; returns the text.
    std::string FillHashValueText(const std::function<std::string()>& make) const;

    // Array of the elements in order; an empty list gives null.
    template <typename T>
    static Json::Value GenerateJson(const std::vector<T>& list, bool /*flag*/)
    {
        Json::Value out(Json::nullValue);
        for (const T& element : list)
            out.append(Json::Value(element));
        return out;
    }
    // Array of the records' own JSON objects; an empty list gives null.
    template <typename T>
    static Json::Value GenerateRecordListJson(const std::vector<T>& list, bool flag)
    {
        Json::Value out(Json::nullValue);
        for (const T& element : list)
            out.append(element.GenerateJson(flag));
        return out;
    }
    // Sets json[keys[i]] to the array of lists[i] (null for an empty list).
    static void AppendArrayJson(const std::vector<std::string>& keys, const std::vector<std::vector<int>>& lists,
                                Json::Value& json);

    // Maps the template's -1 ("not given") to the key's default value.
    static int ValueOrDefault(int value, int defaultValue) { return value == -1 ? defaultValue : value; }

protected:
    // Registration, called from init(); a later reader of a key replaces an
    // earlier one. -10032 for lists of unequal length.
    int InitIntMembers(const std::vector<std::string>& keys, const std::vector<int*>& members,
                       const std::vector<int>& minimums, const std::vector<int>& maximums);
    int InitStringMembers(const std::vector<std::string>& keys, const std::vector<std::string*>& members);
    // Strings holding a regular expression (VTRegexPattern); one that does
    // not compile fails the read with -10033.
    int InitPatternMembers(const std::vector<std::string>& keys, const std::vector<std::string*>& members);
    int InitStringArrayMembers(const std::vector<std::string>& keys, const std::vector<std::vector<std::string>*>& members,
                               const std::vector<bool>& allowEmpty);
    int InitIntArrayMembers(const std::vector<std::string>& keys, const std::vector<std::vector<int>*>& members,
                            const std::vector<std::vector<int>>& minimums, const std::vector<std::vector<int>>& maximums);
    template <typename T>
    int initModeArray(const std::string& key, std::vector<T>* member, bool allowEmpty);
    // An enumeration key read by name through its tables.
    template <typename T, typename V>
    void InitEnumMemberReader(const std::string& key, T* member, const char* const* names, const V* values, int count);
    // Accepts a name from either table; both list the values in the same order.
    template <typename T, typename V>
    void InitEnumMemberReader(const std::string& key, T* member, const char* const* names,
                              const char* const* otherNames, const V* values, int count);
    void RegisterReader(const std::string& key, Reader reader);
    const Reader* FindReader(const std::string& key) const;
    // Empties the key table and runs init().
    void RebuildKeyTable();

    // Readers: 0 on success, -10031 for a wrong JSON type.
    int ReadInt(const Json::Value& json, const std::string& key, int& out, std::string& errorText) const;
    int ReadString(const Json::Value& json, const std::string& key, std::string& out, std::string& errorText) const;
    int ReadIntArray(const Json::Value& json, const std::string& key, std::vector<int>& out, std::string& errorText) const;
    int ReadStringArray(const Json::Value& json, const std::string& key, std::vector<std::string>& out,
                        std::string& errorText) const;
    // One list per "[...]" group of a text; -10033 for a group over the
    // element limit of a number text.
    int ReadMutiIntArray(const Json::Value& json, const std::string& key, std::vector<std::vector<int>>& out,
                         std::string& errorText) const;
    template <typename T, typename V>
    int InitEnumMember(const Json::Value& json, T& member, const char* const* names, const V* values, int count,
                       std::string& errorText, const std::string& key) const;
    template <typename T>
    int ReadObjectArray(const Json::Value& value, std::vector<T>& list, std::string& errorText) const;
    int ReadAllMembers(const Json::Value& json, std::string& errorText, const VTSkipKeys& skipKeys, bool ignoreUnknown);

    static bool IsSkipped(const VTSkipKeys& skipKeys, const std::string& key);

    std::string m_name;
    std::string m_libraryFileName;
    std::string m_libraryParameters;

private:
    mutable std::mutex m_hashMutex;
    mutable std::string m_hashValueText;
    std::map<std::string, Reader> m_keyTable;
};

template <typename T>
int VT_ParameterFieldBase::initModeArray(const std::string& key, std::vector<T>* member, bool allowEmpty)
{
    RegisterReader(key, [this, key, member, allowEmpty](const Json::Value& object, std::string& errorText) {
        std::vector<T> list;
        int code = ReadObjectArray(object[key], list, errorText);
        if (code != EC_OK)
            return code;
        if (list.empty() && !allowEmpty)
            return static_cast<int>(EC_JSON_VALUE_INVALID);
        *member = std::move(list);
        return static_cast<int>(EC_OK);
    });
    return EC_OK;
}

template <typename T, typename V>
void VT_ParameterFieldBase::InitEnumMemberReader(const std::string& key, T* member, const char* const* names,
                                                 const V* values, int count)
{
    RegisterReader(key, [this, key, member, names, values, count](const Json::Value& object, std::string& errorText) {
        return InitEnumMember(object, *member, names, values, count, errorText, key);
    });
}

template <typename T, typename V>
void VT_ParameterFieldBase::InitEnumMemberReader(const std::string& key, T* member, const char* const* names,
                                                 const char* const* otherNames, const V* values, int count)
{
    RegisterReader(key, [this, key, member, names, otherNames, values, count](const Json::Value& object,
                                                                              std::string& errorText) {
        const int code = InitEnumMember(object, *member, names, values, count, errorText, key);
        if (code == EC_OK)
            return code;
        return InitEnumMember(object, *member, otherNames, values, count, errorText, key);
    });
}

template <typename T, typename V>
int VT_ParameterFieldBase::InitEnumMember(const Json::Value& json, T& member, const char* const* names,
                                          const V* values, int count, std::string& errorText,
                                          const std::string& key) const
{
    std::string text;
    int code = ReadString(json, key, text, errorText);
    if (code != EC_OK)
        return code;
    const V unknown = static_cast<V>(-999);
    const V value = VT_CommonFunc::ConvertJsonValueToEnum<V>(names, count, text, values, unknown);
    if (value == unknown) {
        errorText = GetParaName() + " " + key + ":" + " : Value out of range;";
        return EC_JSON_VALUE_INVALID;
    }
    member = static_cast<T>(value);
    return EC_OK;
}

template <typename T>
int VT_ParameterFieldBase::ReadObjectArray(const Json::Value& value, std::vector<T>& list, std::string& errorText) const
{
    list.clear();
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            T element;
            int code = element.ReadJson(value[i], errorText, VTSkipKeys());
            if (code != EC_OK)
                return code;
            list.push_back(std::move(element));
        }
        return EC_OK;
    }
    if (value.isNull())
        return EC_OK;
    return VTHandleError(EC_JSON_TYPE_INVALID, m_name, errorText, errorText);
}

}  // namespace veltrosan
