/*
 * Gives the format nodes one stream interface over either an open FILE or a block of memory. The
 * file stream owns its FILE and closes it at destruction at the latest, while the memory stream
 * only borrows its bytes and tracks a position. Reads count whole items, not bytes, and -1 reports
 * a missing source or buffer.
 */
#include "falvex/VTImageIO.h"

#include <cstring>

namespace veltrosan {

VTImage_FileIO::VTImage_FileIO(FILE* file) : m_file(file) { m_kind = kFile; }

VTImage_FileIO::~VTImage_FileIO() { Close(); }

bool VTImage_FileIO::Close()
{
    if (!m_file)
        return true;
    const bool ok = std::fclose(m_file) == 0;
    // Cleared so that the destructor, or a second Close, does not close the file again.
    m_file = nullptr;
    return ok;
}

long VTImage_FileIO::ReadStream(void* buffer, size_t itemSize, size_t itemCount)
{
    if (!m_file || !buffer)
        return -1;
    return static_cast<long>(std::fread(buffer, itemSize, itemCount, m_file));
}

long VTImage_FileIO::WriteStream(const void* buffer, size_t itemSize, size_t itemCount)
{
    if (!m_file || !buffer)
        return -1;
    return static_cast<long>(std::fwrite(buffer, itemSize, itemCount, m_file));
}

long VTImage_FileIO::SeekStream(long offset, int origin)
{
    return m_file ? std::fseek(m_file, offset, origin) : -1;
}

long VTImage_FileIO::ftellStream() { return m_file ? std::ftell(m_file) : -1; }

long VTImage_FileIO::Skip(long count) { return SeekStream(count, SEEK_CUR); }

long VTImage_FileIO::GetSize()
{
    if (!m_file)
        return -1;
    // The position is put back afterwards, so asking for the size does not disturb a read in
    // progress.
    long here = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    long size = std::ftell(m_file);
    std::fseek(m_file, here, SEEK_SET);
    return size;
}

VTImage_MemIO::VTImage_MemIO(const unsigned char* data, unsigned int length)
    : m_data(data), m_length(length), m_position(0)
{
    m_kind = kMemory;
}

long VTImage_MemIO::ReadStream(void* buffer, size_t itemSize, size_t itemCount)
{
    if (!m_data || !buffer)
        return -1;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    for (size_t i = 0; i < itemCount; ++i) {
        if (m_position >= static_cast<long>(m_length))
            return static_cast<long>(i);
        const size_t left = m_length - static_cast<size_t>(m_position);
        // A partial last item is copied and consumed but not counted: 10 bytes read as three items
        // of 4 give 2, with the position at 10.
        if (left < itemSize) {
            std::memcpy(out, m_data + m_position, left);
            m_position = static_cast<long>(m_length);
            return static_cast<long>(i);
        }
        std::memcpy(out, m_data + m_position, itemSize);
        out += itemSize;
        m_position += static_cast<long>(itemSize);
    }
    return static_cast<long>(itemCount);
}

long VTImage_MemIO::WriteStream(const void* buffer, size_t, size_t itemCount)
{
    if (!m_data || !buffer)
        return -1;
    return static_cast<long>(itemCount);
}

long VTImage_MemIO::SeekStream(long offset, int origin)
{
    long base = origin == SEEK_CUR ? m_position : (origin == SEEK_END ? static_cast<long>(m_length) : 0);
    long target = base + offset;
    if (target < 0)
        return -1;
    // A target past the end is accepted, and the next read then returns 0 items. Success returns
    // the new position, where the file stream returns 0.
    m_position = target;
    return target;
}

long VTImage_MemIO::ftellStream() { return m_data ? m_position : -1; }

long VTImage_MemIO::Skip(long count)
{
    m_position += count;
    // Stops at the start instead of failing: from position 4, Skip(-10) lands on 0, while
    // SeekStream would return -1 and stay at 4.
    if (m_position < 0)
        m_position = 0;
    return m_position;
}

}  // namespace veltrosan
