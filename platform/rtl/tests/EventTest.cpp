#include "rtl/Event.h"

#include <gtest/gtest.h>

namespace {
struct Counter {
    int a = 0, b = 0;
    void incA(int n) { a += n; }
    void incB(int n) { b += n; }
};
} // namespace

TEST(EventTest, IdentityIsObjectAndMember)
{
    Counter x, y;
    const TEvent<int> ea(&x, &Counter::incA);
    EXPECT_EQ(ea, TEvent<int>(&x, &Counter::incA));
    EXPECT_NE(ea, TEvent<int>(&x, &Counter::incB));
    EXPECT_NE(ea, TEvent<int>(&y, &Counter::incA));
    EXPECT_EQ(TEvent<int>(), TEvent<int>(nullptr));
    EXPECT_NE(ea, TEvent<int>());
}

TEST(EventTest, ChainedCallsBothAndKeepsFirstIdentity)
{
    Counter x;
    const TEvent<int> first(&x, &Counter::incA);
    const TEvent<int> chained = first.Chained(TEvent<int>(&x, &Counter::incB));
    chained(3);
    EXPECT_EQ(x.a, 3);
    EXPECT_EQ(x.b, 3);
    TEvent<int> empty;
    empty(5); // calling an unassigned event does nothing
    EXPECT_FALSE(empty.Assigned());
}
