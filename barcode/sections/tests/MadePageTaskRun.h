#pragma once

// A template's barcode task run on a page zint and ImageMagick make at test
// time, reading one format.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BarcodeTaskRunFixture.h"
#include "LocalizationImages.h"
#include "testsupport/ShellTools.h"

namespace veltrosan {
namespace kjq {

class MadePageTaskRun : public BarcodeTaskRun {
protected:
    // ImageMagick steps that set three lines of a label's text beside the
    // symbol, on white widened to the right.
    static std::string TextBeside()
    {
        return " -gravity east -background white -splice 240x0 -gravity northeast -font DejaVu-Sans -pointsize 14"
               " -annotate +10+20 'Item no. 4711-B\nNet weight 250 g\nBest before 03/2027'";
    }

    // The texts a task reading only formatId finds on a page made by zint
    // (symbology zintType, zintOptions) and ImageMagick (beforeBorder on the
    // bare symbol, steps after the border).
    std::vector<std::string> ReadMadePage(int zintType, const std::string& data, const std::string& formatId,
                                          const std::string& zintOptions, const std::string& steps,
                                          const std::string& beforeBorder = "")
    {
        return ReadZintPage(zintType, data, zintOptions, beforeBorder + " -bordercolor white -border 40x30" + steps,
                            R"({"Name": "t", "LocalizationModes": [{"Mode": "LM_CONNECTED_BLOCKS"},
                                {"Mode": "LM_SCAN_DIRECTLY"}, {"Mode": "LM_LINES"}], "BarcodeFormatIds": [")" +
                                formatId + "\"]}");
    }

    // The texts the default template finds on a zint symbol (zintType at
    // scale, no human-readable text) bordered in white, its corners moved
    // where ImageMagick's perspective distortion puts them.
    std::vector<std::string> ReadPerspectivePage(int zintType, const std::string& scale, const std::string& data,
                                                 const std::string& corners)
    {
        return ReadZintPage(zintType, data, "--scale=" + scale + " --notext",
                            " -bordercolor white -border 30 -virtual-pixel white -distort Perspective '" + corners +
                                "'");
    }

    // The symbol printed dark on light reads as text; printed light on dark
    // (each of negations, ImageMagick steps that negate the page) it reads as
    // text or not at all, never as another text.
    void ExpectNoOtherTextLightOnDark(int zintType, const std::string& data, const std::string& formatId,
                                      const std::string& zintOptions, const std::string& text,
                                      const std::vector<std::string>& negations)
    {
        EXPECT_EQ(std::vector<std::string>{text}, ReadMadePage(zintType, data, formatId, zintOptions, ""));
        for (const std::string& steps : negations)
            for (const std::string& read : ReadMadePage(zintType, data, formatId, zintOptions, steps))
                EXPECT_EQ(text, read) << steps;
    }

    // Under the default template, the page a shell command makes (ending in
    // ImageMagick steps, to which " -negate" may be added) reads as text
    // alone; negated it reads as text or not at all.
    void ExpectDefaultReadsTextOrNothingNegated(const std::string& command, const std::string& text)
    {
        for (const std::string steps : {"", " -negate"}) {
            SCOPED_TRACE(steps);
            const cv::Mat gray = loctest::MadePicture(m_dir, "page", command + steps + " -depth 8 -type Grayscale");
            ASSERT_FALSE(gray.empty()) << "a symbol generator failed";
            ExpectTextAloneOrNothing(ReadGreyPage(gray, R"({"Name": "t"})"), text, steps.empty());
        }
    }

    // The texts a page read are text alone; with mustRead, text once, else
    // text or nothing.
    static void ExpectTextAloneOrNothing(const std::vector<std::string>& reads, const std::string& text,
                                         bool mustRead)
    {
        if (mustRead) {
            EXPECT_EQ(std::vector<std::string>{text}, reads);
        }
        for (const std::string& read : reads)
            EXPECT_EQ(text, read);
    }

    // The texts, sorted, a task (the default one unless given) finds on a
    // page of two zint symbols (symbology zintType at module pixels, each
    // with its options and data) side by side, gap modules apart, their tops
    // level or the second lower by lower pixels, in a white border, turned by
    // turn degrees.
    std::vector<std::string> ReadSideBySide(int zintType, int module, const std::string (&options)[2],
                                            const std::string (&data)[2], int gap, int lower, int turn,
                                            const char* task = R"({"Name": "t"})")
    {
        std::string command;
        for (int k = 0; k < 2; ++k) {
            const std::string symbol = symboltools::shellQuote(m_dir + "/s" + std::to_string(k) + ".png");
            command += "zint -b " + std::to_string(zintType) + " --scale=" + std::to_string(module / 2.0) + " " +
                       options[k] + " -d " + symboltools::shellQuote(data[k]) + " -o " + symbol + " && convert " +
                       symbol + " -colorspace Gray -bordercolor white -border 1 -trim +repage " + symbol + " && ";
        }
        command += "convert " + symboltools::shellQuote(m_dir + "/s0.png") + " \\( -size " +
                   std::to_string(gap * module) + "x1 xc:white \\) \\( " +
                   symboltools::shellQuote(m_dir + "/s1.png") + " -background white -gravity north -splice 0x" +
                   std::to_string(lower) + " \\) -background white -gravity north +append -bordercolor white" +
                   " -border 40 -rotate " + std::to_string(turn) + " -depth 8 -type Grayscale";
        const cv::Mat gray = loctest::MadePicture(m_dir, "page", command);
        EXPECT_FALSE(gray.empty()) << "a symbol generator failed";
        if (gray.empty())
            return {};
        std::vector<std::string> read = ReadGreyPage(gray, task);
        std::sort(read.begin(), read.end());
        return read;
    }

    // The texts the default task finds on a page made by zint (symbology
    // zintType, zintOptions) and ImageMagick (steps on the bare symbol, then a
    // white border of border pixels).
    std::vector<std::string> ReadBorderedPage(int zintType, const std::string& data, const std::string& zintOptions,
                                              const std::string& steps, int border)
    {
        return ReadZintPage(zintType, data, zintOptions, steps + " -bordercolor white -border " + std::to_string(border));
    }

    // The texts task finds on zint's symbol (zintType, zintOptions) in grey
    // after the ImageMagick steps.
    std::vector<std::string> ReadZintPage(int zintType, const std::string& data, const std::string& zintOptions,
                                          const std::string& steps, const std::string& task = R"({"Name": "t"})")
    {
        const cv::Mat gray = loctest::MadePicture(
            m_dir, "page",
            "zint -b " + std::to_string(zintType) + " " + zintOptions + " -d " + symboltools::shellQuote(data) +
                " --direct --filetype=png | convert png:- -colorspace gray" + steps + " -depth 8 -type Grayscale");
        EXPECT_FALSE(gray.empty()) << "a symbol generator failed";
        if (gray.empty())
            return {};
        return ReadGreyPage(gray, task);
    }

    // The texts a fresh entity of the task (with the format specifications,
    // when given) finds on a grey page; oneBit: on the page of 0 and 255 as
    // a one-bit image file gives it, flagged binary.
    std::vector<std::string> ReadGreyPage(const cv::Mat& gray, const std::string& task,
                                          const std::string& specifications = std::string(), bool oneBit = false)
    {
        cv::Mat page = gray;
        if (!oneBit)
            cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        entity = MakeRef<KJQImage>();
        document = MakeRef<VT_QVLParameter>();
        EXPECT_TRUE(Init(task, specifications));
        EXPECT_EQ(0, Run(page, true, oneBit));
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        return DecodedTexts();
    }
};

}  // namespace kjq
}  // namespace veltrosan
