#pragma once

#include <atomic>
#include <string>

#include "ostrune/VTExport.h"

namespace veltrosan {

class VTObjectBase;

// Called when the last reference goes; the default deletes the object.
using VTReleaseFunction = int (*)(VTObjectBase*);

VT_API int DefaultReleaseObjectBase(VTObjectBase* object);

// Thrown (as a plain int) when release() is called on an object nobody holds.
constexpr int kReleaseUnheldObject = 4711;
// Written into the count as the last reference goes, so a dangling use shows.
constexpr int kReleasedCountMarker = static_cast<int>(0xdeadf001u);

// Intrusive reference-counted base of every object shared across threads or
// libraries. A new object starts with no references; VTRef takes the first.
class VT_API VTObjectBase {
public:
    VTObjectBase();
    VTObjectBase(const VTObjectBase& other);
    VTObjectBase& operator=(const VTObjectBase& other);
    virtual ~VTObjectBase();

    VTObjectBase* retain();
    void release();

    int GetReferenceCount() const { return m_count.load(std::memory_order_acquire); }

    // Identity text of images, quadrilaterals and regions.
    bool HasHashId() const { return m_hasHashId; }
    const std::string& GetHashIdText() const { return m_hashId; }
    void SetHashIdText(const std::string& id) { m_hashId = id; m_hasHashId = true; }
    void ClearHashId() { m_hasHashId = false; }

    void SetReleaseFunction(VTReleaseFunction function) { m_releaseFunction = function; }
    VTReleaseFunction GetReleaseFunction() const { return m_releaseFunction; }

private:
    std::atomic<int> m_count;
    bool m_hasHashId;
    std::string m_hashId;
    VTReleaseFunction m_releaseFunction;
};

// Cheaper twin for objects confined to one thread: plain counting, no id.
class VT_API VTSingleThreadObjectBase {
public:
    VTSingleThreadObjectBase() : m_count(0) {}
    VTSingleThreadObjectBase(const VTSingleThreadObjectBase&) : m_count(0) {}
    VTSingleThreadObjectBase& operator=(const VTSingleThreadObjectBase&) { m_count = 0; return *this; }
    virtual ~VTSingleThreadObjectBase() {}

    VTSingleThreadObjectBase* retain() { ++m_count; return this; }
    void release();

    int GetReferenceCount() const { return m_count; }

private:
    int m_count;
};

}  // namespace veltrosan
