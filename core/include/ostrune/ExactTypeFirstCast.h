#pragma once

#include <typeinfo>

namespace veltrosan {

// dynamic_cast<T*>(p) with p's exact type matched first. Where nearly every
// object asked for is a T itself, the match costs a few loads where the
// general cast walks the class hierarchy; anything else still takes the
// general cast. T must be a non-virtual, unambiguous derived class of U.
template <typename T, typename U>
T* ExactTypeFirstCast(U* p)
{
    if (!p)
        return nullptr;
    if (typeid(*p) == typeid(T))
        return static_cast<T*>(p);
    return dynamic_cast<T*>(p);
}

}  // namespace veltrosan
