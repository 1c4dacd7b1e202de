#pragma once

// A barcode task entity run on a page the way a capture runs it, shared by
// the task-run and localization-mode tests.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "api/KJQImage.h"
#include "api/KJQParameterReaders.h"
#include "falvex/SectionDependencyGraph.h"
#include "falvex/SectionNode.h"
#include "falvex/SourceImagePhaseCache.h"
#include "ostrune/VTDataManagerPool.h"
#include "ostrune/VTTaskOutputAtomResult.h"
#include "scanlocators/CodeAreaBoundDetector.h"
#include "sections/DecodeBarcodeObject.h"
#include "testsupport/ScratchDirTest.h"

namespace veltrosan {
namespace kjq {

// One run of a barcode task entity on a page, set up as a capture sets it
// up: the entity's trees in the image's section graph and phase cache.
class BarcodeTaskRun : public symboltools::ScratchDirTest {
protected:
    void TearDown() override
    {
        CodeAreaBoundDetector::SetFactory(nullptr);
        VTDataManagerPool::GetInstance()->GetCacheManager()->CleanAllCacheMap(this);
        symboltools::ScratchDirTest::TearDown();
    }

    // Initialises the entity from the task of the template (and the format
    // specifications it names, when given); false when the trees could not
    // be built.
    bool Init(const std::string& task, const std::string& specifications = std::string())
    {
        std::string text;
        const std::string json =
            (specifications.empty() ? std::string("{")
                                    : R"({"BarcodeFormatSpecificationOptions": [)" + specifications + "], ") +
            R"("BarcodeReaderTaskSettingOptions": [)" + task + "]}";
        if (document->InitParameterFromString(json.c_str(), text) != 0 ||
            document->CreateParameters<KJQ_BarcodeFormatSpecification>(text) != 0 ||
            document->CreateParameters<KJQ_BarcodeReaderTaskSetting>(text) != 0) {
            ADD_FAILURE() << text;
            return false;
        }
        setting = document->GetParameter<KJQ_BarcodeReaderTaskSetting>("t");
        return setting && entity->InitTaskSetting(setting.get(), "roi", "t") == 0;
    }

    // binary: the page holds only 0 and 255 and is flagged so, as a one-bit
    // image file is read.
    int Run(const cv::Mat& page, bool cached = true, bool binary = false)
    {
        VTRef<VTMatrix> image = MakeRef<VTMatrix>(page);
        image->SetBinaryImage(binary);
        source = MakeRef<VTSourceImageObject>(image.get(), 11, 0, 1000000);
        VTRef<VTRegionObject> whole = MakeRef<VTRegionObject>(source, ROET_SOURCE_IMAGE);
        VTRef<SectionDependencyGraph> graph = MakeRef<SectionDependencyGraph>();
        for (VTRef<VTParameterTree>& tree : entity->GetTreeGroup()->GetSectionTrees())
            graph->addVertex(MakeRef<SectionNode>(tree->GetTreeName(), tree));
        graph->FinishSharedDataNodes();
        graph->AddProcessingRegion(entity->GetTreeGroup()->GetSectionTrees().front()->GetTreeName(), whole);
        if (cached) {
            VTRef<SourceImagePhaseCache> cache = MakeRef<SourceImagePhaseCache>(source);
            cache->SetSectionGraph(graph);
            VTDataManagerPool::GetInstance()->GetCacheManager()->AddToCacheMap(this, 11, cache.get());
        }
        output = MakeRef<VTTaskOutput>(VTRef<VTRegionObject>(), whole);
        return entity->ExecuteTask(output.get(), &semaphore);
    }

    // A fresh entity initialised from task and run on a grey page: 0, -1
    // when the trees could not be built, else the run's error.
    int RunAfresh(const cv::Mat& gray, const std::string& task)
    {
        cv::Mat page;
        cv::cvtColor(gray, page, cv::COLOR_GRAY2BGR);
        entity = MakeRef<KJQImage>();
        document = MakeRef<VT_QVLParameter>();
        return Init(task) ? Run(page) : -1;
    }

    // The texts of the decoded barcodes among the task's results.
    std::vector<std::string> DecodedTexts() const
    {
        std::vector<std::string> texts;
        for (int k = 0; k < output->GetResultCount(); ++k) {
            const VTRef<VTRegionObject>& region = output->GetTaskResult(k)->GetRegion();
            if (region && region->GetRegionType() == ROET_DECODED_BARCODE)
                if (auto* barcode = dynamic_cast<DecodeBarcodeObject*>(region.get()))
                    texts.push_back(barcode->GetTextStr());
        }
        return texts;
    }

    VTRef<VT_QVLParameter> document = MakeRef<VT_QVLParameter>();
    VTRef<KJQ_BarcodeReaderTaskSetting> setting;
    VTRef<KJQImage> entity = MakeRef<KJQImage>();
    VTRef<VTSourceImageObject> source;
    VTRef<VTTaskOutput> output;
    VTSemaphore semaphore;
};

}  // namespace kjq
}  // namespace veltrosan
