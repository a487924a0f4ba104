// The Oracle SQL translation and the anonymous block parser: the input is
// the statement text.

#include "FuzzSupport.h"

#include "ora/OraSql.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = FuzzText(data, size);
    FuzzGuarded([&] { TranslateOraSql(sql, QStringLiteral("QEL")); });
    FuzzGuarded([&] { ParseOraBlock(sql, QStringLiteral("fuzz")); });
    FuzzGuarded([&] {
        OraParamNames(sql);
        OraMacroNames(sql);
        ApplyOraMacros(sql, {{QStringLiteral("WHERE"), QStringLiteral("WHERE 1=1"), true}});
        // A condition found safe closes every literal, quoted name and comment.
        bool allClosed = false;
        BlankOraSqlLiterals(sql, &allClosed);
        if (IsSafeCondition(sql) && !allClosed) {
            std::fprintf(stderr, "unclosed condition found safe: %s\n", qPrintable(sql));
            std::abort();
        }
        IsSafeMacroValue(sql);
        AddOraWhereCondition(QStringLiteral("SELECT * FROM T ORDER BY A"), sql);
        SetOraOrderBy(sql, QStringLiteral("A DESC"));
        DeleteOraOrderBy(sql);
    });
    return 0;
}
