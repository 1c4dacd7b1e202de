// 200 PNG files through the directory source's fetch thread into the buffer,
// against decoding them with the file fetcher directly.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "falvex/FileFetcher.h"
#include "grellow/DirectoryFetcher.h"

namespace {

using veltrosan::basic_structures::CImageData;

constexpr int kFiles = 200;

// A directory of kFiles noisy 640 x 480 PNG files, made once per run.
class Fixture {
public:
    // Stops at the first failed command and leaves files short, which the benchmarks detect by its
    // size. mkdtemp writes the final name into its argument, so pattern has to be a writable
    // array.
    Fixture()
    {
        char pattern[] = "/tmp/grellow-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        directory = pattern;
        const std::string first = directory + "/img000.png";
        const std::string noise = "convert -size 640x480 xc:gray -seed 23 +noise Random -colorspace gray '";
        if (std::system((noise + first + "'").c_str()) != 0)
            return;
        files.push_back(first);
        // The other files are copies of the first, so convert runs once and the files hold the
        // same image data.
        for (int i = 1; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "/img%03d.png", i);
            std::filesystem::copy_file(first, directory + name);
            files.push_back(directory + name);
        }
    }
    ~Fixture()
    {
        // Empty when mkdtemp failed, and then there is nothing to remove.
        if (!directory.empty())
            std::filesystem::remove_all(directory);
    }
    std::string directory;
    std::vector<std::string> files;
};

Fixture& Files()
{
    // Built on first use and shared by both benchmarks; its destructor removes the directory at
    // exit.
    static Fixture fixture;
    return fixture;
}

void BM_FileFetcherDirect(benchmark::State& state)
{
    Fixture& fixture = Files();
    if (fixture.files.size() != kFiles) {
        state.SkipWithError("fixture files missing");
        return;
    }
    veltrosan::basic_structures::FileFetcher fetcher{veltrosan::basic_structures::CPDFReadingParameter{}};
    for (auto _ : state) {
        int images = 0;
        for (const std::string& file : fixture.files) {
            fetcher.SetFile(file.c_str());
            std::unique_ptr<CImageData> image(fetcher.GetImage());
            images += image ? 1 : 0;
        }
        benchmark::DoNotOptimize(images);
    }
    // One item is one file, so the rates of the two benchmarks can be compared directly.
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FileFetcherDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectoryFetcherThread(benchmark::State& state)
{
    Fixture& fixture = Files();
    if (fixture.files.size() != kFiles) {
        state.SkipWithError("fixture files missing");
        return;
    }
    veltrosan::utility::CDirectoryFetcher fetcher;
    for (auto _ : state) {
        // A run uses up the list, so the directory is set again in each iteration.
        fetcher.SetDirectory(fixture.directory.c_str(), "*.png", false);
        fetcher.StartFetching();
        int images = 0;
        // A null image doesn't end the loop: the fetch thread may not have one ready yet, so this
        // thread yields and asks again.
        while (fetcher.HasNextImageToFetch()) {
            std::unique_ptr<CImageData> image(fetcher.GetImage());
            if (image)
                ++images;
            else
                std::this_thread::yield();
        }
        fetcher.StopFetching();
        if (images != kFiles)
            state.SkipWithError("images lost");
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
// Real time is used because decoding happens on the fetch thread, whose CPU time isn't part of
// this thread's figure.
BENCHMARK(BM_DirectoryFetcherThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
