#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ostrune/ExactTypeFirstCast.h"

using namespace veltrosan;

namespace {

struct Base {
    virtual ~Base() = default;
    int base = 0;
};
struct Middle : Base {
    int middle = 1;
};
struct Leaf : Middle {
    int leaf = 2;
};
struct Sibling : Base {
    int sibling = 3;
};
struct Mixin {
    virtual ~Mixin() = default;
    int mixin = 4;
};
// Base is the second base: a cast to Combined moves the pointer.
struct Combined : Mixin, Base {
    int combined = 5;
};

std::vector<std::unique_ptr<Base>> everyKind()
{
    std::vector<std::unique_ptr<Base>> objects;
    objects.push_back(std::make_unique<Base>());
    objects.push_back(std::make_unique<Middle>());
    objects.push_back(std::make_unique<Leaf>());
    objects.push_back(std::make_unique<Sibling>());
    objects.push_back(std::make_unique<Combined>());
    return objects;
}

}  // namespace

// The exact match and the general cast agree on every kind of object, the
// exact type, classes above and below it, unrelated ones and a moved base.
TEST(ExactTypeFirstCast, AgreesWithDynamicCast)
{
    for (const std::unique_ptr<Base>& object : everyKind()) {
        Base* p = object.get();
        const Base* c = p;
        SCOPED_TRACE(typeid(*p).name());
        EXPECT_EQ(ExactTypeFirstCast<Base>(p), dynamic_cast<Base*>(p));
        EXPECT_EQ(ExactTypeFirstCast<Middle>(p), dynamic_cast<Middle*>(p));
        EXPECT_EQ(ExactTypeFirstCast<Leaf>(p), dynamic_cast<Leaf*>(p));
        EXPECT_EQ(ExactTypeFirstCast<Sibling>(p), dynamic_cast<Sibling*>(p));
        EXPECT_EQ(ExactTypeFirstCast<Combined>(p), dynamic_cast<Combined*>(p));
        EXPECT_EQ(ExactTypeFirstCast<const Leaf>(c), dynamic_cast<const Leaf*>(c));
        EXPECT_EQ(ExactTypeFirstCast<const Combined>(c), dynamic_cast<const Combined*>(c));
    }
}

TEST(ExactTypeFirstCast, NullStaysNull)
{
    Base* none = nullptr;
    EXPECT_EQ(ExactTypeFirstCast<Leaf>(none), nullptr);
    EXPECT_EQ(ExactTypeFirstCast<const Combined>(static_cast<const Base*>(none)), nullptr);
}
