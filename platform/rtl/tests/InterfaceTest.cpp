#include "rtl/Interface.h"

#include <gtest/gtest.h>

namespace {
struct IThing : public virtual IInterface {
    virtual int Value() = 0;
};
struct Thing : public TInterfacedObject, public IThing {
    explicit Thing(bool *freed) : m_freed(freed) {}
    ~Thing() override { *m_freed = true; }
    int Value() override { return 7; }
    bool *m_freed;
};
} // namespace

TEST(InterfaceTest, ObjectFreesItselfWithTheLastReference)
{
    bool freed = false;
    {
        TInterfacePtr<IThing> a(new Thing(&freed));
        {
            TInterfacePtr<IThing> b = a;
            EXPECT_EQ(b->Value(), 7);
        }
        EXPECT_FALSE(freed);
        TInterfacePtr<IThing> c = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_FALSE(freed);
    }
    EXPECT_TRUE(freed);
}
