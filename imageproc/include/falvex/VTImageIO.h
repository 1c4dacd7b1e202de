#pragma once
#include <cstdio>
#include "ostrune/VTExport.h"

namespace veltrosan {

// Byte stream under the codecs. Results follow the standard-library stream
// functions; -1 when the stream has nothing to work on.
class VT_API VTImageIO {
public:
    enum Kind { kNone = -1, kFile = 0, kMemory = 1 };
    virtual ~VTImageIO() = default;
    virtual long ReadStream(void* buffer, size_t itemSize, size_t itemCount) = 0;
    virtual long WriteStream(const void* buffer, size_t itemSize, size_t itemCount) = 0;
    virtual long SeekStream(long offset, int origin) = 0;
    virtual long ftellStream() = 0;
    virtual long Skip(long count) = 0;
    virtual long GetSize() = 0;
    virtual void* GetHandle() = 0;
    int GetKind() const { return m_kind; }

protected:
    int m_kind = kNone;
};

// Owns an open FILE stream and closes it when destroyed.
class VT_API VTImage_FileIO : public VTImageIO {
public:
    explicit VTImage_FileIO(FILE* file);
    ~VTImage_FileIO() override;
    VTImage_FileIO(const VTImage_FileIO&) = delete;
    VTImage_FileIO& operator=(const VTImage_FileIO&) = delete;
    long ReadStream(void* buffer, size_t itemSize, size_t itemCount) override;
    long WriteStream(const void* buffer, size_t itemSize, size_t itemCount) override;
    long SeekStream(long offset, int origin) override;
    long ftellStream() override;
    long Skip(long count) override;
    long GetSize() override;
    void* GetHandle() override { return m_file; }
    // Closes the file now; false when the close reported an error.
    bool Close();

private:
    FILE* m_file;
};

// Read-only stream over caller memory, which must outlive it.
class VT_API VTImage_MemIO : public VTImageIO {
public:
    VTImage_MemIO(const unsigned char* data, unsigned int length);
    long ReadStream(void* buffer, size_t itemSize, size_t itemCount) override;
    long WriteStream(const void* buffer, size_t itemSize, size_t itemCount) override;
    long SeekStream(long offset, int origin) override;
    long ftellStream() override;
    long Skip(long count) override;
    long GetSize() override { return static_cast<long>(m_length); }
    void* GetHandle() override { return const_cast<unsigned char*>(m_data); }

private:
    const unsigned char* m_data;
    unsigned int m_length;
    long m_position;
};

}  // namespace veltrosan
