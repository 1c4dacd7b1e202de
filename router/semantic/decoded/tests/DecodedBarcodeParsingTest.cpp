// Code parsing of barcodes the kit's barcode library really read from
// symbols made here: the parser gets each barcode's bytes and location.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../../imageproc/testsupport/TempDir.h"
#include "binding/QVL_ProductModuleManager.h"
#include "binding/tests/stubs/StubAccess.h"
#include "marshan/LumivexRouter.h"
#include "strigon/BarcodeResultItem.h"
#include "testsupport/CaptureFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using namespace routertest;

constexpr char kParserModule[] = "KitTestRouterCodeParser";

// The barcode library is the kit's own; only the parser is a stub.
const bool kParserChosen =
    QVL_ProductModuleManager::m_Instance.GetCodeParserLoader().SetSearchedModuleName(kParserModule);

// The processor "sem" has no reference filter, so each barcode found goes to the parser task "id".
// That task name starts the log line compared in the test.
constexpr char kSettings[] = R"({
    "LumivexTemplates": [{"Name": "t", "ImageROIProcessingNameArray": ["roi"], "SemanticProcessingNameArray": ["sem"],
                          "MaxParallelTasks": 0}],
    "TargetROIDefOptions": [{"Name": "roi", "TaskSettingNameArray": ["codes"]}],
    "BarcodeReaderTaskSettingOptions": [{"Name": "codes",
                                         "BarcodeFormatIds": ["BF_QR_CODE", "BF_DATAMATRIX"]}],
    "SemanticProcessingOptions": [{"Name": "sem", "TaskSettingNameArray": ["id"]}],
    "CodeParserTaskSettingOptions": [{"Name": "id"}]
})";

// Reads the log through a function looked up by name in the stub library. Without that function it
// returns a text no case expects, so the comparison fails readably instead of calling a null
// pointer.
std::string TakeParseLog()
{
    auto take = routerstub::StubFunction<void (*)(char*, int)>(kParserModule, "KitTestRouterStub_TakeParseLog");
    if (!take)
        return "(no parser)";
    // Zero-filled, so the returned string is empty when the stub writes nothing.
    std::vector<char> buffer(4096, '\0');
    take(buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

// The parser stub made the item, so it is also asked for the item's text.
std::string ParsedText(const CCapturedResultItem* item)
{
    auto text = routerstub::StubFunction<const char* (*)(const CCapturedResultItem*)>(kParserModule,
                                                                                     "KitTestRouterStub_ItemText");
    return text ? text(item) : "(no parser)";
}

TEST(DecodedBarcodeParsing, EachReadBarcodeIsParsedFromItsBytesAndLocation)
{
    ASSERT_TRUE(kParserChosen);
    testsupport::TempDir dir("decoded_parsing");
    ASSERT_FALSE(dir.path().empty());
    CLumivexRouter router;
    char message[256] = "";
    ASSERT_EQ(0, router.InitSettings(kSettings, message, sizeof(message))) << message;
    // Drops what earlier tests in this process may have logged, so the first case sees only its
    // own parse.
    TakeParseLog();

    const struct {
        const char* symbol;
        std::string text;
        std::string make;  // writes symbol.png
    } cases[] = {
        {"QR", "SN:40021-7;LOT:B12", "qrencode -s 6 -m 4 -o symbol.png 'SN:40021-7;LOT:B12'"},
        {"DataMatrix", "GTIN 09506000134352", "printf %s 'GTIN 09506000134352' | dmtxwrite -d 6 -m 4 -o symbol.png"},
    };
    // The cases share one router and one directory; each overwrites symbol.png and page.png before
    // it captures.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        // On a larger page, off its corner.
        const std::string page = dir.File("page.png");
        // The script is wrapped in double quotes for bash -c below, so the commands in it may
        // quote with single quotes only.
        const std::string script = "cd '" + dir.path() + "' && " + c.make +
                                   " && convert -size 400x300 xc:white symbol.png -geometry +60+40 -composite "
                                   "-colorspace gray '" + page + "'";
        ASSERT_EQ(0, std::system(("bash -c \"" + script + "\" >/dev/null 2>&1").c_str())) << script;
        Held result(router.Capture(page.c_str(), "t"));
        ASSERT_EQ(0, result->GetErrorCode()) << result->GetErrorString();

        const CCapturedResultItem* barcode = nullptr;
        const CCapturedResultItem* parsed = nullptr;
        for (int i = 0; i < result->GetItemsCount(); ++i) {
            const CCapturedResultItem* item = result->GetItem(i);
            if (item->GetType() == CRIT_DECODED_BARCODES) {
                EXPECT_EQ(nullptr, barcode) << "one symbol, one barcode";
                barcode = item;
            } else if (item->GetType() == CRIT_PARSED_RESULTS) {
                EXPECT_EQ(nullptr, parsed) << "one barcode, one parse";
                parsed = item;
            }
        }
        // With no barcode found this casts a null pointer, which gives null, and the next check
        // stops the test.
        auto* read = dynamic_cast<const kjq::CBarcodeResultItem*>(barcode);
        ASSERT_NE(nullptr, read);
        ASSERT_EQ(c.text, std::string(reinterpret_cast<const char*>(read->GetBytes()),
                                      static_cast<size_t>(read->GetBytesLength())));
        // The log line is the task name, the text and the y of the location's first corner. The
        // expected y comes from the barcode item, so this shows that the parser got the same
        // location. The symbol is pasted 40 pixels down the page, so a zeroed location would log 0
        // and fail.
        EXPECT_EQ("id: " + c.text + "@" + std::to_string(read->GetLocation().points[0].y) + "\n", TakeParseLog());
        ASSERT_NE(nullptr, parsed);
        EXPECT_EQ(c.text, ParsedText(parsed));
        // Compares addresses: the parsed item must refer to the very barcode item in this result,
        // not to one with equal text.
        EXPECT_EQ(barcode, parsed->GetReferenceItem());
    }
}

}  // namespace
