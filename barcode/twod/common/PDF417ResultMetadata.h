/*
 * Plain value holder: setters store what they are given without checking one field against
 * another, such as index against count, and getters return the default until a setter has run.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ostrune/VTObjectBase.h"

namespace zxing {
namespace pdf417 {

// Macro PDF417 control data of one segment of a multi-symbol message.
class PDF417ResultMetadata : public veltrosan::VTObjectBase {
public:
    int getSegmentIndex() const { return m_segmentIndex; }
    void setSegmentIndex(int value) { m_segmentIndex = value; }
    int getSegmentCount() const { return m_segmentCount; }
    void setSegmentCount(int value) { m_segmentCount = value; }
    // The reference points into this object, so it must not outlive it, and a later setFileId
    // changes what it shows.
    const std::string& getFileId() const { return m_fileId; }
    void setFileId(const std::string& value) { m_fileId = value; }
    // Returns a copy, so changing the result leaves the stored codewords alone; setOptionalData is
    // needed to write back.
    std::vector<int> getOptionalData() const { return m_optionalData; }
    void setOptionalData(const std::vector<int>& value) { m_optionalData = value; }
    bool isLastSegment() const { return m_lastSegment; }
    void setLastSegment(bool value) { m_lastSegment = value; }
    const std::string& getSender() const { return m_sender; }
    void setSender(const std::string& value) { m_sender = value; }
    const std::string& getAddressee() const { return m_addressee; }
    void setAddressee(const std::string& value) { m_addressee = value; }
    const std::string& getFileName() const { return m_fileName; }
    void setFileName(const std::string& value) { m_fileName = value; }
    std::int64_t getFileSize() const { return m_fileSize; }
    void setFileSize(std::int64_t value) { m_fileSize = value; }
    std::int64_t getTimestamp() const { return m_timestamp; }
    void setTimestamp(std::int64_t value) { m_timestamp = value; }
    int getChecksum() const { return m_checksum; }
    // Keeps the low 32 bits only: 65535 stays 65535, 4294967296 becomes 0, and 4294967295 becomes
    // -1, which equals the default of a checksum never set.
    void setChecksum(std::int64_t value) { m_checksum = static_cast<int>(static_cast<std::uint32_t>(value)); }

private:
    int m_segmentIndex = -1;
    int m_segmentCount = 0;
    std::string m_fileId;
    std::vector<int> m_optionalData;
    bool m_lastSegment = false;
    std::string m_sender;
    std::string m_addressee;
    std::string m_fileName;
    // 2^32 - 1 does not fit a signed 32-bit int, hence the 64-bit type.
    std::int64_t m_fileSize = 4294967295LL;
    std::int64_t m_timestamp = 4294967295LL;
    int m_checksum = -1;
};

}  // namespace pdf417
}  // namespace zxing
