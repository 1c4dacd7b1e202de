#pragma once

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <json/json.h>

// Parses a JSON text written in a test; a broken text fails loudly.
inline Json::Value ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        throw std::runtime_error("bad test JSON: " + errors + " in " + text);
    return value;
}

// Writes a value and parses the text again, as a template round trip does.
inline Json::Value ThroughText(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    return ParseJson(Json::writeString(builder, value));
}

// Reads a settings object from a JSON text; errorText, when given, receives the reader's message.
template <typename T>
int Read(T& object, const std::string& json, std::string* errorText = nullptr)
{
    std::string text;
    int code = object.ReadJson(ParseJson(json), text);
    if (errorText)
        *errorText = text;
    return code;
}
