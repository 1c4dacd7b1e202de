#include "imaging/io/JpegLibrary.h"

#include "imaging/io/LibraryEntry.h"

namespace veltrosan {

const JpegLibrary* JpegLibrary::Get()
{
    static const LoadedEntries<JpegLibrary> loaded(KIT_JPEG_LIBRARY, [](OpenedLibrary& library, JpegLibrary& f) {
        return library.Resolve("jpeg_std_error", f.StdError) &&
               library.Resolve("jpeg_CreateDecompress", f.CreateDecompress) &&
               library.Resolve("jpeg_stdio_src", f.StdioSrc) && library.Resolve("jpeg_mem_src", f.MemSrc) &&
               library.Resolve("jpeg_save_markers", f.SaveMarkers) &&
               library.Resolve("jpeg_read_header", f.ReadHeader) &&
               library.Resolve("jpeg_calc_output_dimensions", f.CalcOutputDimensions) &&
               library.Resolve("jpeg_start_decompress", f.StartDecompress) &&
               library.Resolve("jpeg_read_scanlines", f.ReadScanlines) &&
               library.Resolve("jpeg_finish_decompress", f.FinishDecompress) &&
               library.Resolve("jpeg_destroy_decompress", f.DestroyDecompress) &&
               library.Resolve("jpeg_CreateCompress", f.CreateCompress) &&
               library.Resolve("jpeg_set_defaults", f.SetDefaults) &&
               library.Resolve("jpeg_set_quality", f.SetQuality) &&
               library.Resolve("jpeg_start_compress", f.StartCompress) &&
               library.Resolve("jpeg_write_marker", f.WriteMarker) &&
               library.Resolve("jpeg_write_scanlines", f.WriteScanlines) &&
               library.Resolve("jpeg_finish_compress", f.FinishCompress) &&
               library.Resolve("jpeg_destroy_compress", f.DestroyCompress);
    });
    return loaded.Get();
}

}  // namespace veltrosan
