#pragma once

#include <string>

#include "api/BarcodeModeTables.h"
#include "falvex/ModeTextForm.h"
#include "falvex/VT_ParameterFieldBase.h"

namespace veltrosan {

// Shared shape of the barcode mode records: one "Mode" key read by name,
// written back as {"Mode": name}, and the text form
// "[NAME][library file][library parameters]" that stage nodes hash.
template <typename Mode>
class KJQ_ModeRecord : public VT_ParameterFieldBase {
public:
    Mode GetMode() const { return mode; }

    void init() override
    {
        VT_ParameterFieldBase::init();
        InitEnumMemberReader("Mode", &mode, m_table->names, m_table->values, m_table->count);
    }

    Json::Value GenerateJson(bool /*flag*/ = false) const override
    {
        Json::Value out(Json::objectValue);
        out["Mode"] = kjqtables::NameToWrite(*m_table, mode);
        return out;
    }

    std::string ToString() const
    {
        std::string out = ModeLabel();
        modetext::AppendText(out, m_libraryFileName);
        modetext::AppendText(out, m_libraryParameters);
        return out;
    }

    Mode mode;

protected:
    KJQ_ModeRecord(Mode mode, const kjqtables::ModeTable& table) : mode(mode), m_table(&table) {}

    // "[NAME]" for a value of the table, nothing for any other.
    virtual std::string ModeLabel() const
    {
        const char* name = kjqtables::FindName(*m_table, mode);
        return name ? std::string("[") + name + "]" : std::string();
    }

private:
    const kjqtables::ModeTable* m_table;
};

}  // namespace veltrosan
