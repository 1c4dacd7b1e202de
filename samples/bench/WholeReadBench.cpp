// Time of a whole read: the sample program as readrate.py runs it (one
// process per image, start-up included, and its start-up alone) beside
// ZXingReader, and the capture of one router in one process beside
// zxing-cpp's ReadBarcodes.
// The page is made here: a QR code, a Code 128 and a DataMatrix on a grey
// page, turned 7 degrees and mildly blurred. KIT_BENCH_IMAGES=DIR adds the
// in-process capture of every image below DIR (the corpus, say).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <ZXing/ReadBarcode.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include "marshan/LumivexRouter.h"
#include "ostrune/CapturedResult.h"
#include "ostrune/VTObjectBase.h"
#include "testsupport/ShellTools.h"

extern char** environ;

namespace {

using namespace veltrosan;
using namespace veltrosan::basic_structures;

class Page {
public:
    Page() : m_dir(symboltools::makeTempDir(std::string(), "whole-read-bench-"))
    {
        if (m_dir.empty())
            return;
        const std::string qr = m_dir + "/qr.png", linear = m_dir + "/c128.png", dm = m_dir + "/dm.png";
        const std::string page = m_dir + "/page.png";
        bool ok = false;
        symboltools::run("qrencode -s 6 -m 4 -o " + symboltools::shellQuote(qr) + " 'WHOLE READ BENCHMARK QR'", &ok);
        if (ok)
            symboltools::run("zint -b 20 --scale 3 -o " + symboltools::shellQuote(linear) + " -d 'WHOLE-READ-128'", &ok);
        if (ok)
            symboltools::run("zint -b 71 --scale 6 -o " + symboltools::shellQuote(dm) + " -d 'WHOLE READ DATAMATRIX'", &ok);
        if (ok)
            symboltools::run("convert -size 1280x960 xc:gray90 " + symboltools::shellQuote(qr) +
                                 " -geometry +120+120 -composite " + symboltools::shellQuote(linear) +
                                 " -geometry +620+160 -composite " + symboltools::shellQuote(dm) +
                                 " -geometry +700+520 -composite -background gray90 -rotate 7 -blur 0x1 "
                                 "-gravity center -extent 1280x960 -colorspace gray " +
                                 symboltools::shellQuote(page),
                             &ok);
        if (ok)
            m_path = page;
    }
    ~Page() { symboltools::removeTempDir(m_dir); }

    const std::string& Path() const { return m_path; }

private:
    std::string m_dir;
    std::string m_path;
};

const Page& ThePage()
{
    static const Page page;
    return page;
}

std::string ProgramDirectory()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

// Runs the program on the image with its output thrown away; its exit status.
int RunProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int CountBarcodes(CCapturedResult* result)
{
    int count = 0;
    for (int i = 0; result && i < result->GetItemsCount(); ++i)
        if (const CCapturedResultItem* item = result->GetItem(i))
            count += item->GetType() == CRIT_DECODED_BARCODES;
    return count;
}

int CaptureCount(zkr::CLumivexRouter& router, const std::string& path)
{
    CCapturedResult* result = router.Capture(path.c_str(), "default");
    const int count = result && result->GetErrorCode() == 0 ? CountBarcodes(result) : -1;
    if (result)
        dynamic_cast<VTObjectBase*>(result)->release();
    return count;
}

int ZXingCount(const cv::Mat& grey)
{
    const ZXing::ImageView view(grey.data, grey.cols, grey.rows, ZXing::ImageFormat::Lum, static_cast<int>(grey.step));
    return static_cast<int>(ZXing::ReadBarcodes(view).size());
}

std::vector<std::string> BenchImages()
{
    std::vector<std::string> images;
    const char* root = std::getenv("KIT_BENCH_IMAGES");
    std::error_code error;
    if (!root || !*root)
        return images;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension == ".png" || extension == ".jpg" || extension == ".jpeg")
            images.push_back(it->path().string());
    }
    std::sort(images.begin(), images.end());
    return images;
}

void BM_SampleProgramPerImage(benchmark::State& state)
{
    const std::string program = ProgramDirectory() + "/KitSample";
    if (ThePage().Path().empty()) {
        state.SkipWithError("the page could not be made (qrencode, zint, convert)");
        return;
    }
    if (RunProcess(program, {"--raw", ThePage().Path()}) != 0) {
        state.SkipWithError("KitSample fails on the page");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RunProcess(program, {"--raw", ThePage().Path()}));
}
BENCHMARK(BM_SampleProgramPerImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The share of a per-image run that is no reading at all: loading the
// libraries, the router, the template and the barcode module, and the exit.
// A file that does not exist fails only once all of that is done.
void BM_SampleProgramStartOnly(benchmark::State& state)
{
    const std::string program = ProgramDirectory() + "/KitSample";
    const std::string missing = ProgramDirectory() + "/no-such-image.png";
    if (RunProcess(program, {"--raw", missing}) != 1) {
        state.SkipWithError("KitSample does not fail as expected on a missing image");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RunProcess(program, {"--raw", missing}));
}
BENCHMARK(BM_SampleProgramStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZXingReaderPerImage(benchmark::State& state)
{
    if (ThePage().Path().empty() || RunProcess("ZXingReader", {"-bytes", ThePage().Path()}) != 0) {
        state.SkipWithError("no page or no ZXingReader");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RunProcess("ZXingReader", {"-bytes", ThePage().Path()}));
}
BENCHMARK(BM_ZXingReaderPerImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureInProcess(benchmark::State& state)
{
    cv::setNumThreads(0);
    zkr::CLumivexRouter router;
    if (ThePage().Path().empty() || CaptureCount(router, ThePage().Path()) < 1) {
        state.SkipWithError("no page, or the capture reads nothing on it");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CaptureCount(router, ThePage().Path()));
}
BENCHMARK(BM_CaptureInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZXingReadBarcodesInProcess(benchmark::State& state)
{
    const cv::Mat grey = ThePage().Path().empty() ? cv::Mat() : cv::imread(ThePage().Path(), cv::IMREAD_GRAYSCALE);
    if (grey.empty()) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ZXingCount(grey));
}
BENCHMARK(BM_ZXingReadBarcodesInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads each file each time, as the one-process-per-image runs do. (No peer
// beside it: zxing-cpp 1.4 fails an assertion on some photos in one process;
// readrate.py gives its time per process.)
void BM_CaptureBenchImagesInProcess(benchmark::State& state)
{
    const std::vector<std::string> images = BenchImages();
    if (images.empty()) {
        state.SkipWithError("set KIT_BENCH_IMAGES to a folder of images");
        return;
    }
    // As the sample program runs: OpenCV's own pool stays off.
    cv::setNumThreads(0);
    zkr::CLumivexRouter router;
    for (auto _ : state)
        for (const std::string& image : images)
            benchmark::DoNotOptimize(CaptureCount(router, image));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(images.size()));
}
BENCHMARK(BM_CaptureBenchImagesInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
