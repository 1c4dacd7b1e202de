/*
 * Wraps text in a VTObjectBase so that it can be handled like the other objects; the stream
 * operator writes the bare text, without quotes or a length.
 */
#pragma once

#include <ostream>
#include <string>

#include "ostrune/VTObjectBase.h"

namespace zxing {

// A counted byte string.
class String : public veltrosan::VTObjectBase {
public:
    explicit String(const std::string& text) : m_text(text) {}
    ~String() override = default;

    const std::string& getText() const { return m_text; }
    void setText(const std::string& text) { m_text = text; }

private:
    std::string m_text;
};

inline std::ostream& operator<<(std::ostream& out, const String& s)
{
    return out << s.getText();
}

}  // namespace zxing
