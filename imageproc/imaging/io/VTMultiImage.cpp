/*
 * Keeps the record behind a multi-page picture handle, where freeing one picture also takes it out
 * of the record, so that closing the handle closes the file and frees just the pictures still
 * held.
 */
#include "falvex/VTMultiImage.h"

#include <map>
#include <vector>

namespace veltrosan {

struct VTMultiImageRecord {
    int reserved = 0;
    int pageCount = 0;
    FILE* file = nullptr;
    std::vector<unsigned char> bytes;
    std::map<VTImage*, int> images;
};

VTMultiImage* VTImage_ReadMultiFromHandle(int, FILE*) { return nullptr; }

int VTImage_GetPageCount(const VTMultiImage* handle)
{
    return handle && handle->record ? handle->record->pageCount : 0;
}

int VTImage_FreeImageFromMulti(VTMultiImage* handle, VTImage* image)
{
    if (!handle || !image || !image->block)
        return 0;
    // Forget the picture before freeing it; left in the map, it would be freed a second time by
    // VTImage_CloseMultiImage.
    if (handle->record)
        handle->record->images.erase(image);
    VTImage_Free(image);
    return 1;
}

void VTImage_CloseMultiImage(VTMultiImage* handle)
{
    if (!handle)
        return;
    if (VTMultiImageRecord* record = handle->record) {
        if (record->file)
            std::fclose(record->file);
        for (auto& held : record->images)
            VTImage_Free(held.first);
        delete record;
    }
    delete handle;
}

}  // namespace veltrosan
