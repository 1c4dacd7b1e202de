#pragma once

// Small images, source images, regions and task objects for the router's
// tests: everything a task unit or a result item needs, without a template.

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ostrune/VTHashAlgorithm.h"
#include "ostrune/VTImageData.h"
#include "ostrune/VTRegionObject.h"
#include "ostrune/VTSourceImageObject.h"
#include "ostrune/VTTargetTaskSetting.h"
#include "ostrune/VTTaskOutput.h"
#include "ostrune/VT_TaskObjectBase.h"

namespace routertest {

using namespace veltrosan;

class PixelImage : public VTImageData {
public:
    PixelImage() : VTImageData(4, std::vector<unsigned char>{1, 2, 3, 4}.data(), 2, 2, 2, IPF_GRAYSCALE) {}
    void CalcHashID() override
    {
        if (!HasHashId())
            SetHashIdText(VTHashAlgorithm::Generate_BKDRHash(GetBytes(), 4));
    }
};

// A latch that opens once.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Announces that it runs, then waits for its gate.
class GatedTask : public VT_TaskObjectBase {
public:
    int InitTaskSetting(void*, const std::string& targetROIDefName, const std::string& taskName) override
    {
        m_targetROIDefName = targetROIDefName;
        m_taskName = taskName;
        return 0;
    }
    int ExecuteTask(VTTaskOutput*, VTSemaphore*) override
    {
        started.Open();
        proceed.Wait();
        return 0;
    }
    Gate started;
    Gate proceed;
};

// One source image with its whole-image region, a task output on it and a
// task setting holding task.
struct SourceFixture {
    explicit SourceFixture(VT_TaskObjectBase* task = nullptr)
        : image(new PixelImage()),
          source(new VTSourceImageObject(image.get(), 1, 0, 100)),
          region(new VTRegionObject(source, ROET_SOURCE_IMAGE)),
          output(new VTTaskOutput(nullptr, region)),
          setting(new VTTargetTaskSetting("task", TT_BARCODE))
    {
        if (task) {
            task->InitTaskSetting(nullptr, "roi", "task");
            setting->SetTaskObject(VTRef<VT_TaskObjectBase>(task));
        }
    }
    VTRef<PixelImage> image;
    VTRef<VTSourceImageObject> source;
    VTRef<VTRegionObject> region;
    VTRef<VTTaskOutput> output;
    VTRef<VTTargetTaskSetting> setting;
    unsigned int priority = 0;
};

}  // namespace routertest
