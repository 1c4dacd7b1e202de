#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Writes the protocol-buffer wire form of a Caffe weights file: named layers
// with their blobs (shape and float data), enough for a test network.
namespace testsupport {

class CaffeModelWriter {
public:
    void AddLayer(const std::string& name, const std::vector<std::vector<int64_t>>& shapes,
                  const std::vector<std::vector<float>>& data)
    {
        std::string layer = field(1, name);
        for (size_t i = 0; i < shapes.size(); ++i) {
            std::string dims;
            for (int64_t d : shapes[i])
                dims += varint(static_cast<uint64_t>(d));
            std::string floats(data[i].size() * sizeof(float), '\0');
            if (!data[i].empty())
                std::memcpy(&floats[0], data[i].data(), floats.size());
            std::string blob = field(7, field(1, dims)) + field(5, floats);
            layer += field(7, blob);
        }
        m_net += field(100, layer);
    }

    const std::string& Bytes() const { return m_net; }

private:
    static std::string varint(uint64_t v)
    {
        std::string out;
        do {
            unsigned char b = v & 0x7F;
            v >>= 7;
            out.push_back(static_cast<char>(v ? (b | 0x80) : b));
        } while (v);
        return out;
    }
    // A length-delimited field.
    static std::string field(int number, const std::string& payload)
    {
        return varint(static_cast<uint64_t>(number) << 3 | 2) + varint(payload.size()) + payload;
    }

    std::string m_net;
};

}  // namespace testsupport
