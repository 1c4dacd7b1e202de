// Code parsing through the router: stub barcode and text-line tasks find
// regions with texts, the stub parser logs what it is given and parses.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/QVL_ProductModuleManager.h"
#include "binding/tests/stubs/StubAccess.h"
#include "marshan/LumivexRouter.h"
#include "ostrune/ErrorCode.h"
#include "ostrune/ResultImpBase.h"
#include "testsupport/CaptureFixtures.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::zkr;
using namespace routertest;

constexpr char kBarcodeModule[] = "KitTestRouterBarcode";
constexpr char kTextLineModule[] = "KitTestRouterTextLine";
constexpr char kParserModule[] = "KitTestRouterCodeParser";

// Chosen during static initialisation, before a test can make a router and load the modules. The
// chain stops at the first refusal and leaves the flag false, which SetUp reports.
const bool kModulesChosen = [] {
    QVL_ProductModuleManager& modules = QVL_ProductModuleManager::m_Instance;
    return modules.GetBarcodeLoader().SetSearchedModuleName(kBarcodeModule) &&
           modules.GetTextLineLoader().SetSearchedModuleName(kTextLineModule) &&
           modules.GetDocumentLoader().SetSearchedModuleName("KitTestRouterDocument") &&
           modules.GetCodeParserLoader().SetSearchedModuleName(kParserModule);
}();

// A target ROI definition with one task of a kind ("barcode" or "text").
struct Def {
    std::string name;
    std::string kind;
    // The task name doubles as the script for the stub module. "read:A1,B2@35" finds A1 at 0 and
    // B2 at 35; without a given place the second region is at 10, as C3 in "read:,C3" shows. A "-"
    // stands for a region that yields no item.
    std::string task;
};

// A semantic processor: the definitions its filter takes (none: no filter)
// and its code-parser tasks.
struct Processor {
    std::string name;
    // When empty, Template leaves the filter out of the settings altogether rather than writing an
    // empty list.
    std::vector<std::string> referenceDefs;
    // The stub parser acts by task name: "mrz" joins its lines, "fail" reports an error, and "cp"
    // and "id" give one item for each entry.
    std::vector<std::string> parsers;
};

// A JSON array of strings: {"a", "b"} becomes ["a", "b"] and an empty list []. Nothing is escaped,
// so names must not hold quotes or backslashes.
std::string Quoted(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "\"" : ", \"") + name + "\"";
    return "[" + list + "]";
}

// A JSON array of option objects that have only a name: {"cp"} becomes [{"Name": "cp"}]. Names are
// not escaped here either.
std::string Named(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "{\"Name\": \"" : ", {\"Name\": \"") + name + "\"}";
    return "[" + list + "]";
}

// The settings of template "t".
std::string Template(const std::vector<Def>& defs, const std::vector<Processor>& processors, int maxParallelTasks,
                     int timeout)
{
    // Names and option objects are gathered in one pass over the definitions and one over the
    // processors, then joined into the settings at the end.
    std::vector<std::string> defNames, barcodeTasks, textTasks, processorNames, parserTasks;
    std::string defOptions, processorOptions;
    // A kind other than "text" counts as barcode. Task names are not checked for repeats here, so
    // each definition in a case has a task name of its own.
    for (const Def& def : defs) {
        defNames.push_back(def.name);
        (def.kind == "text" ? textTasks : barcodeTasks).push_back(def.task);
        defOptions += std::string(defOptions.empty() ? "" : ", ") + "{\"Name\": \"" + def.name +
                      "\", \"TaskSettingNameArray\": [\"" + def.task + "\"]}";
    }
    for (const Processor& processor : processors) {
        processorNames.push_back(processor.name);
        std::string filter;
        if (!processor.referenceDefs.empty())
            filter = ", \"ReferenceObjectFilter\": {\"ReferenceTargetROIDefNameArray\": " +
                     Quoted(processor.referenceDefs) + "}";
        processorOptions += std::string(processorOptions.empty() ? "" : ", ") + "{\"Name\": \"" + processor.name +
                            "\", \"TaskSettingNameArray\": " + Quoted(processor.parsers) + filter + "}";
        // Processors may share a parser task, but its options are listed once: {"cp"} and {"id",
        // "cp"} give cp, id.
        for (const std::string& parser : processor.parsers) {
            if (std::find(parserTasks.begin(), parserTasks.end(), parser) == parserTasks.end())
                parserTasks.push_back(parser);
        }
    }
    return "{\"LumivexTemplates\": [{\"Name\": \"t\", \"ImageROIProcessingNameArray\": " + Quoted(defNames) +
           ", \"SemanticProcessingNameArray\": " + Quoted(processorNames) +
           ", \"MaxParallelTasks\": " + std::to_string(maxParallelTasks) +
           ", \"Timeout\": " + std::to_string(timeout) + "}]" +
           ", \"TargetROIDefOptions\": [" + defOptions + "]" +
           ", \"BarcodeReaderTaskSettingOptions\": " + Named(barcodeTasks) +
           ", \"LabelRecognizerTaskSettingOptions\": " + Named(textTasks) +
           ", \"SemanticProcessingOptions\": [" + processorOptions + "]" +
           ", \"CodeParserTaskSettingOptions\": " + Named(parserTasks) + "}";
}

// The text a stub module gave an item of the captured result.
std::string TextOf(const CCapturedResultItem* item)
{
    // A parsed item without a reference item thus shows as "32:A1<-(none)" and fails its
    // comparison instead of crashing.
    if (!item)
        return "(none)";
    // Each stub reads only the items it made, so the item's type picks the module to ask. Types
    // other than barcodes and text lines go to the parser.
    const char* module = item->GetType() == CRIT_DECODED_BARCODES       ? kBarcodeModule
                         : item->GetType() == CRIT_RECOGNIZED_TEXT_LINES ? kTextLineModule
                                                                        : kParserModule;
    auto text = routerstub::StubFunction<const char* (*)(const CCapturedResultItem*)>(module,
                                                                                     "KitTestRouterStub_ItemText");
    return text ? text(item) : "(no stub)";
}

// "kind:text", and for a parsed item "<-" and the text of its reference
// item; sorted, as outputs of different definitions may come in any order.
std::vector<std::string> Items(const CCapturedResult& result)
{
    std::vector<std::string> items;
    for (int i = 0; i < result.GetItemsCount(); ++i) {
        const CCapturedResultItem* item = result.GetItem(i);
        // The number is the item type: 2 for a barcode, 4 for a text line and 32 for a parsed
        // item.
        std::string line = std::to_string(item->GetType()) + ":" + TextOf(item);
        if (item->GetType() == CRIT_PARSED_RESULTS)
            line += "<-" + TextOf(item->GetReferenceItem());
        items.push_back(line);
    }
    // The order is that of strings, not numbers, so "32:" lines come before "4:" lines. Expected
    // lists must be written in that order.
    std::sort(items.begin(), items.end());
    return items;
}

// The parser calls since the last look, sorted.
std::vector<std::string> TakeParseLog()
{
    auto take = routerstub::StubFunction<void (*)(char*, int)>(kParserModule, "KitTestRouterStub_TakeParseLog");
    if (!take)
        return {"(no parser)"};
    std::vector<char> buffer(4096, '\0');
    take(buffer.data(), static_cast<int>(buffer.size()));
    std::vector<std::string> lines;
    std::string text(buffer.data());
    // Each line ends with a newline: "cp: A1@0\nid: A1@0\n" gives two entries. Text after the last
    // newline would be dropped.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // Outputs handled in parallel may reach the parser in any order. Only whole calls are sorted;
    // the entries within one call keep the order in which they were collected.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Each test gets a router of its own, but the stub parser's log is shared by the whole process and
// so is emptied before each test.
class CodeParsingCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kModulesChosen);
        TakeParseLog();
    }
    // Captures one gray image with template "t" of the given settings.
    void Capture(const std::string& settings, Held& out)
    {
        char message[256] = "";
        // A failed ASSERT leaves only this helper, not the calling test, so callers must check
        // that out holds a result before they use it.
        ASSERT_EQ(0, m_router.InitSettings(settings.c_str(), message, sizeof(message))) << message << "\n" << settings;
        // One byte per pixel: 32 by 24 gives 768 bytes, with a stride of 32. The content is plain
        // gray because the stubs take their regions from the task names.
        std::vector<unsigned char> pixels(32 * 24, 128);
        CImageData image(static_cast<int>(pixels.size()), pixels.data(), 32, 24, 32, IPF_GRAYSCALE);
        out.result = m_router.Capture(&image, "t");
        ASSERT_NE(nullptr, out.result);
    }

    CLumivexRouter m_router;
};

// One capture: what the parser is given and what the result holds.
struct ParseCase {
    const char* what;
    std::vector<Def> defs;
    std::vector<Processor> processors;
    // One line for each parser call, sorted: the task name, then text@place for each entry. Two
    // processors that both run "cp" on A1 give "cp: A1@0" twice.
    std::vector<std::string> parseLog;
    // What Items returns, in its string order.
    std::vector<std::string> items;
    // The defaults from here on describe a plain success, so only the error and time-out cases
    // spell them out.
    int code = EC_OK;
    const char* message = "Successful.";
    // Only the time-out case sets this and the next field, to 2 and 100; two tasks at once let the
    // quick output complete while the slow one is still running.
    int maxParallelTasks = 0;
    int timeout = 0;
};

TEST_F(CodeParsingCaptureTest, ParsesWhatEachCompletedOutputCollected)
{
    const ParseCase cases[] = {
        {"barcodes in the order found, with their boxes",
         {{"r", "barcode", "read:A1,B2@35"}},
         {{"sem", {}, {"cp"}}},
         {"cp: A1@0 B2@35"},
         {"2:A1", "2:B2", "32:A1<-A1", "32:B2<-B2"}},
        {"a barcode that is not the output's last region",
         {{"r", "barcode", "read:A1,-"}},
         {{"sem", {}, {"cp"}}},
         {"cp: A1@0"},
         {"2:A1", "32:A1<-A1"}},
        {"a barcode without bytes is not parser input",
         {{"r", "barcode", "read:,C3"}},
         {{"sem", {}, {"cp"}}},
         {"cp: C3@10"},
         {"2:", "2:C3", "32:C3<-C3"}},
        {"nothing collected, nothing parsed", {{"r", "barcode", "read:-"}}, {{"sem", {}, {"cp"}}}, {}, {}},
        {"text lines",
         {{"r", "text", "read:L1@5,L2@15"}},
         {{"sem", {}, {"cp"}}},
         {"cp: L1@5 L2@15"},
         {"32:L1<-L1", "32:L2<-L2", "4:L1", "4:L2"}},
        {"barcodes and text lines of two definitions are parsed per output",
         {{"codes", "barcode", "read:A1"}, {"lines", "text", "read:L1"}},
         {{"sem", {}, {"cp"}}},
         {"cp: A1@0", "cp: L1@0"},
         {"2:A1", "32:A1<-A1", "32:L1<-L1", "4:L1"}},
        {"the processor's filter takes one definition only",
         {{"r1", "barcode", "read:A1"}, {"r2", "barcode", "read:B2"}},
         {{"sem", {"r2"}, {"cp"}}},
         {"cp: B2@0"},
         {"2:A1", "2:B2", "32:B2<-B2"}},
        {"each processor and each of its parser tasks parses",
         {{"r", "barcode", "read:A1"}},
         {{"one", {}, {"cp"}}, {"two", {}, {"id", "cp"}}},
         {"cp: A1@0", "cp: A1@0", "id: A1@0"},
         {"2:A1", "32:A1<-A1", "32:A1<-A1", "32:A1<-A1"}},
        // The machine-readable zone joins its lines into one item at the
        // first place, which refers to the first line collected.
        {"machine-readable zone",
         {{"r", "text", "read:LINE2@20,LINE1@10,LINE3@30"}},
         {{"sem", {}, {"mrz"}}},
         {"mrz: LINE2@20 LINE1@10 LINE3@30"},
         {"32:LINE1LINE2LINE3<-LINE2", "4:LINE1", "4:LINE2", "4:LINE3"}},
        // A later successful parse does not clear the error.
        {"a parser error",
         {{"r", "barcode", "read:A1"}},
         {{"sem", {}, {"fail", "cp"}}},
         {"cp: A1@0", "fail: A1@0"},
         {"2:A1", "32:A1<-A1"},
         EC_PARAMETER_VALUE_INVALID,
         "The parameter value invalid or out of range."},
        // The quick output is parsed; the one completed after the time-out
        // keeps its barcode but is not parsed.
        {"a time-out",
         {{"quick", "barcode", "read:A1"}, {"late", "barcode", "slowread:B2"}},
         {{"sem", {}, {"cp"}}},
         {"cp: A1@0"},
         {"2:A1", "2:B2", "32:A1<-A1"},
         EC_TIMEOUT,
         "Operation timeout.",
         2,
         100},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so each case holds its own result and lets go of it before the
        // next capture.
        Held result(nullptr);
        Capture(Template(c.defs, c.processors, c.maxParallelTasks, c.timeout), result);
        // Capture has already recorded the failure; going on to the next case avoids using a null
        // result.
        if (!result.result)
            continue;
        EXPECT_EQ(c.code, result->GetErrorCode());
        EXPECT_STREQ(c.message, result->GetErrorString());
        // Taking the log also empties it, so the next case starts without these calls.
        EXPECT_EQ(c.parseLog, TakeParseLog());
        EXPECT_EQ(c.items, Items(*result.result));
    }
}

// The product result behind a face handed to a filter or receiver.
const ResultImpBase* Product(const void* face)
{
    // A cast from void* adjusts no address, so the ResultImpBase part must start exactly where the
    // face does.
    return static_cast<const ResultImpBase*>(face);
}

// Logs the calls it gets, with item counts and error codes.
class DeliveryLog {
public:
    // Adds a line and, for parsed results, the object's address, so that a test can tell whether
    // two callbacks got the same object. The lock keeps both lists whole when callbacks come from
    // different threads.
    void Add(const std::string& line, const void* parsed = nullptr)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_lines.push_back(line);
        if (parsed)
            m_parsed.push_back(parsed);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lines;
    }
    // The addresses serve for comparison only and are not dereferenced, so the results need not
    // live until this is called.
    std::vector<const void*> Parsed()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_parsed;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<const void*> m_parsed;
};

// Label, item count and error code: a parsed result with two items and no error gives "parsed 2
// 0".
std::string Counted(const char* what, const void* face)
{
    return std::string(what) + " " + std::to_string(Product(face)->GetResultItemsCount()) + " " +
           std::to_string(Product(face)->GetErrorCode());
}

class LoggingReceiver : public CCapturedResultReceiver {
public:
    explicit LoggingReceiver(DeliveryLog& log) : m_log(log)
    {
        // Asks for parsed results only, so barcodes cause no call of their own. The whole captured
        // result is still expected to arrive.
        m_observedResultItemTypes = CRIT_PARSED_RESULTS;
    }
    void OnCapturedResultReceived(CCapturedResult* result) override
    {
        // The count covers the whole result: two barcodes and two parsed items give "result 4 0".
        m_log.Add("result " + std::to_string(result->GetItemsCount()) + " " + std::to_string(result->GetErrorCode()));
    }
    void OnParsedResultsReceived(sjk::CParsedResult* result) override { m_log.Add(Counted("parsed", result), result); }

private:
    DeliveryLog& m_log;
};

// Changes nothing in the result it is handed; it only logs that it was called and with which
// object.
class ParsedFilter : public CCapturedResultFilter {
public:
    explicit ParsedFilter(DeliveryLog& log) : m_log(log) { m_filteredResultItemTypes = CRIT_PARSED_RESULTS; }
    void OnParsedResultsReceived(sjk::CParsedResult* result) override
    {
        m_log.Add(Counted("filter parsed", result), result);
    }

private:
    DeliveryLog& m_log;
};

TEST_F(CodeParsingCaptureTest, FiltersAndReceiversGetOneParsedResultPerImage)
{
    // The lines are compared unsorted, so they also fix the order of delivery: the filter first,
    // then the receiver's whole result, then its parsed result. For A1 and B2, "cp" makes two
    // parsed items, hence 4 in the whole result; "fail" makes none, which leaves the 2 barcodes.
    const struct {
        const char* parser;
        std::vector<std::string> lines;
    } cases[] = {
        {"cp", {"filter parsed 2 0", "result 4 0", "parsed 2 0"}},
        // With nothing parsed the parsed result is still delivered, empty,
        // and every result carries the parser's error.
        {"fail", {"filter parsed 0 -10038", "result 2 -10038", "parsed 0 -10038"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parser);
        const std::string settings = Template({{"r", "barcode", "read:A1,B2"}}, {{"sem", {}, {c.parser}}}, 2, 0);
        char message[256] = "";
        ASSERT_EQ(0, m_router.InitSettings(settings.c_str(), message, sizeof(message))) << message;
        DeliveryLog log;
        // The router gets the addresses of these local objects and outlives this pass of the loop,
        // so they are removed again below before they are destroyed.
        LoggingReceiver receiver(log);
        ParsedFilter filter(log);
        ScriptedSource source(1);
        FinishingStateListener finisher(m_router);
        ASSERT_EQ(0, m_router.AddResultReceiver(&receiver));
        ASSERT_EQ(0, m_router.AddResultFilter(&filter));
        ASSERT_EQ(0, m_router.AddImageSourceStateListener(&finisher));
        ASSERT_EQ(0, m_router.SetInput(&source));
        // EXPECT rather than ASSERT, so that a failed start still runs the removals. Leaving the
        // test here would keep pointers to destroyed objects in the router.
        EXPECT_EQ(0, m_router.StartCapturing("t", true, message, sizeof(message))) << message;
        EXPECT_EQ(0, m_router.RemoveImageSourceStateListener(&finisher));
        EXPECT_EQ(0, m_router.RemoveResultFilter(&filter));
        EXPECT_EQ(0, m_router.RemoveResultReceiver(&receiver));

        EXPECT_EQ(c.lines, log.Lines());
        const std::vector<const void*> parsed = log.Parsed();
        // One address comes from the filter and one from the receiver. The size must be right
        // before the two are indexed.
        ASSERT_EQ(2u, parsed.size());
        EXPECT_EQ(parsed[0], parsed[1]) << "made once, shared";
        // The parser calls are not compared in this test, but they are dropped so that they do not
        // pile up in the shared log.
        TakeParseLog();
    }
}

}  // namespace
