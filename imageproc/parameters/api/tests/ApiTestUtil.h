#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "falvex/FKW_Functions.h"
#include "falvex/ProductParaFuncLoader.h"
#include "falvex/VT_QVLParameter.h"
#include "fixtures/SimplifiedTestTasks.h"

namespace apitest {

using namespace veltrosan;

// A parameter set made through the exported function, with the product
// task sections read by the test task classes.
struct ParsedSet {
    VTRef<VT_QVLParameter> set;
    int code = 1;
    std::string message;
};

inline ParsedSet Parse(const char* json)
{
    ParsedSet parsed;
    char message[256] = "untouched";
    parsed.set = FKW_CreateQVLParameter(&parsed.code, json, message, sizeof(message));
    parsed.message = message;
    if (parsed.set && parsed.code == 0) {
        std::string text;
        parsed.code = simplifiedtest::ReadProductSections(*parsed.set, text);
        if (parsed.code != 0)
            parsed.message = text;
    }
    return parsed;
}

// Points the process-wide loader at the test product modules once.
inline void UseTestProductModules()
{
    static const bool done = [] {
        ProductParaFuncLoader* loader = ProductParaFuncLoader::GetInstance();
        return loader->SetModuleName(TT_BARCODE, "KitTestBarcodeProduct") &&
               loader->SetModuleName(TT_TEXT, "KitTestLabelProduct") &&
               loader->SetModuleName(TT_TABLE, "KitTestDocumentProduct");
    }();
    ASSERT_TRUE(done);
}

inline std::string OutputAll(VT_QVLParameter* set)
{
    int code = 0;
    char* text = FKW_OutputQVLSettings(set, "*", &code);
    std::string out = text ? text : "";
    FKW_FreeBuffer(reinterpret_cast<void**>(&text));
    return out;
}

}  // namespace apitest
