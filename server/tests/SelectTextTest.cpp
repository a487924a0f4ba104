#include "server/SelectText.h"

#include <gtest/gtest.h>

namespace {

TEST(SelectTextTest, AcceptsOneSelectOnly)
{
    struct Case {
        const char *Sql;
        bool Single;
    };
    const Case cases[] = {
        {"SELECT ROWID_QUERY FROM V_QEL_POS WHERE ID = 5", true},
        {"  select a from t order by b;  ", true},
        {"WITH x AS (SELECT 1 AS ROWID_QUERY) SELECT * FROM x", true},
        {"SELECT ';' || NAME AS ROWID_QUERY FROM t -- a comment; DELETE", true},
        {"SELECT 'it''s' FROM t", true},
        {"SELECT REPLACE(NAME, 'a', 'b') FROM t", true},
        {"SELECT 1; DELETE FROM CARD", false},
        {"DELETE FROM CARD", false},
        {"UPDATE CARD SET NAME = 1", false},
        {"SELECT 1) ; DELETE FROM CARD WHERE (1", false},
        {"SELECT 1 FROM t WHERE (a = 1", false},
        {"SELECT 'unterminated FROM t", false},
        {"SELECT 1 /* open comment", false},
        {"WITH x AS (SELECT 1) DELETE FROM CARD", false},
        {"", false},
    };
    for (const Case &c : cases) {
        QString why;
        EXPECT_EQ(IsSingleSelect(QString::fromUtf8(c.Sql), &why), c.Single) << c.Sql;
        EXPECT_EQ(why.isEmpty(), c.Single) << c.Sql;
    }
}

} // namespace
