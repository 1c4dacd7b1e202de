// Linear zint pages read end to end by a template's barcode task: the
// localization section finds the zone, the decode section judges its
// linear formats and reads it, with the task's format specifications
// (add-ons) handed to the decoders. Wherever ZXingReader reads the page,
// the task must read the input text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BarcodeTaskRunFixture.h"
#include "LocalizationImages.h"
#include "testsupport/ShellTools.h"

namespace {

using namespace veltrosan;
using namespace veltrosan::kjq;

// The text between the first pair of quotes of the peer's output; empty
// when it reads nothing.
std::string PeerText(const std::string& file, const char* format)
{
    const std::string out =
        symboltools::run("ZXingReader -1 -format " + std::string(format) + " " + symboltools::shellQuote(file));
    const std::size_t open = out.find('"'), close = out.rfind('"');
    return open != std::string::npos && close > open ? out.substr(open + 1, close - open - 1) : std::string();
}

TEST_F(BarcodeTaskRun, LinearPagesReadThroughTheTask)
{
    const struct {
        int zintType;
        const char* data;
        const char* formatIds;  // the template's list, quoted
        const char* peerFormat;
        std::string text;
        bool addOns = false;  // the EAN-13 specification reads add-ons
    } symbols[] = {
        {20, "Task 128 road", "\"BF_CODE_128\"", "Code128", "Task 128 road"},
        {8, "TASK-39", "\"BF_CODE_39\"", "Code39", "TASK-39"},
        {25, "TASK93", "\"BF_CODE_93\"", "Code93", "TASK93"},
        {18, "A40156B", "\"BF_CODABAR\"", "Codabar", "40156"},  // read without its start and stop letters
        {13, "590123412345", "\"BF_EAN_13\"", "EAN13", "5901234123457"},
        {3, "12345670", "\"BF_ITF\"", "ITF", "12345670"},
        {29, "0123456789012", "\"BF_GS1_DATABAR_OMNIDIRECTIONAL\"", "DataBar", "01234567890128"},
        {80, "0123456789012", "\"BF_GS1_DATABAR_STACKED_OMNIDIRECTIONAL\"", "DataBar", "01234567890128"},
        {81, "[01]98898765432106[3202]012345", "\"BF_GS1_DATABAR_EXPANDED_STACKED\"", "DataBarExpanded",
         "01988987654321063202012345"},
        // Asked for, a UPC-A reads as one; GS1-128 marks its FNC1s.
        {34, "01234567890", "\"BF_UPC_A\"", "UPCA", "012345678905"},
        {16, "[01]98898765432106", "\"BF_CODE_128\"", "Code128", "{GS}0198898765432106"},
        {13, "590123412345+12", "\"BF_EAN_13\", \"BF_TWO_DIGIT_ADD_ON\"", "EAN13", "5901234123457-12", true},
        {13, "590123412345+54321", "\"BF_EAN_13\", \"BF_FIVE_DIGIT_ADD_ON\"", "EAN13", "5901234123457-54321", true},
    };
    const struct {
        const char* name;
        const char* steps;
    } conditions[] = {
        {"upright", ""},
        {"turned 30", " -background white -rotate 30"},
        {"turned 90", " -rotate 90"},
        {"turned 180", " -rotate 180"},
        {"blurred", " -blur 0x1.2"},
        {"blurred more", " -blur 0x2.4"},
    };
    for (const auto& s : symbols) {
        for (const auto& c : conditions) {
            SCOPED_TRACE(std::string(s.data) + " " + c.name);
            const std::string file = m_dir + "/page.png";
            const cv::Mat gray = loctest::MadePicture(
                m_dir, "page",
                "zint -b " + std::to_string(s.zintType) + " --notext --scale 2 --height 50 -d " +
                    symboltools::shellQuote(s.data) +
                    " --direct --filetype=png | convert png:- -bordercolor white -border 40" + c.steps +
                    " -depth 8 -type Grayscale");
            ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
            const std::string peer = PeerText(file, s.peerFormat);
            cv::Mat page;
            cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
            entity = MakeRef<KJQImage>();
            document = MakeRef<VT_QVLParameter>();
            const std::string specification =
                s.addOns ? R"({"Name": "ean", "BarcodeFormatIds": ["BF_EAN_13"], "EnableAddOnCode": 1})" : "";
            ASSERT_TRUE(Init(R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"},
                                 {"Mode": "LM_LINES"}], "BarcodeFormatIds": [)" +
                                 std::string(s.formatIds) + "]" +
                                 (s.addOns ? R"(, "BarcodeFormatSpecificationNameArray": ["ean"])" : "") + "}",
                             specification));
            ASSERT_EQ(0, Run(page));
            VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
            const std::vector<std::string> texts = DecodedTexts();
            if (peer.empty() && texts.empty())
                continue;  // neither reads this page
            EXPECT_EQ(std::vector<std::string>{s.text}, texts) << "peer: " << peer;
        }
    }
}

// EAN-13 pages with add-ons, small and soft: the add-on's last digit was
// matched short of the symbol's end (over a separator), which gave a wrong
// second digit, or a five-digit add-on read as its first two digits.
TEST_F(BarcodeTaskRun, AddOnIsReadWholeOrNotAtAll)
{
    const struct {
        const char* data;
        int scale;
        const char* canvas;  // the page's size and grey
        const char* place;   // the symbol's offset on it
        const char* steps;
        std::string main;
        std::string addOn;
    } pages[] = {
        {"887791378848+88", 2, "706x477 'xc:rgb(228,228,228)'", "+59+14", " -blur 0x0.8 -resize 39.4%",
         "8877913788484", "88"},
        {"322370351885+84111", 3, "862x456 'xc:rgb(182,182,182)'", "+33+25", " -resize 43.1%", "3223703518857",
         "84111"},
        {"755838599652+58466", 3, "826x499 'xc:rgb(211,211,211)'", "+9+50", " -blur 0x0.5 -resize 57.6%",
         "7558385996522", "58466"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.data);
        const std::string symbol = m_dir + "/symbol.png";
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            "zint -b 13 --quietzones --scale " + std::to_string(p.scale) + " -d '" + p.data + "' -o " + symbol +
                " && convert -size " + p.canvas + " " + symbol + " -geometry " + p.place +
                " -composite -colorspace Gray" + p.steps);
        ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
        cv::Mat colour;
        cv::cvtColor(gray, colour, cv::COLOR_GRAY2BGR);
        entity = MakeRef<KJQImage>();
        document = MakeRef<VT_QVLParameter>();
        ASSERT_TRUE(Init(R"({"Name": "t", "BarcodeFormatIds": ["BF_ALL"],
                             "BarcodeFormatSpecificationNameArray": ["ean"]})",
                         R"({"Name": "ean", "BarcodeFormatIds": ["BF_ALL"], "EnableAddOnCode": 1})"));
        ASSERT_EQ(0, Run(colour));
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        const std::vector<std::string> texts = DecodedTexts();
        ASSERT_EQ(1u, texts.size());
        EXPECT_TRUE(texts[0] == p.main + "-" + p.addOn || texts[0] == p.main) << texts[0];
    }
}

}  // namespace
