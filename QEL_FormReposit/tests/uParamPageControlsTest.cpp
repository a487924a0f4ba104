// The parameter write of the plug-in windows' option controls: a control that
// mirrors a parameter writes it back only when the value differs, so that the
// mirror update does not come back as a second write.

#include "uParamPageControls.h"

#include "uParams.h"

#include <gtest/gtest.h>

TEST(ParamPageControls, WriteParamValueWritesOnlyAChange)
{
    struct TCase {
        const char *What;
        QVariant Start; // null: the parameter has no value yet
        QVariant Written;
        int Notified;
    };
    const TCase cases[] = {
        {"a parameter without value takes it", QVariant(), QVariant(2), 1},
        {"the value it holds leaves it alone", QVariant(2), QVariant(2), 0},
        {"another value is written", QVariant(2), QVariant(3), 1},
        {"a false flag over a true one is written", QVariant(true), QVariant(false), 1},
    };
    for (const TCase &c : cases) {
        TMyParam param;
        if (!c.Start.isNull())
            param.SetValue(c.Start);
        int notified = 0;
        param.OnAfterSetParam = TNotifyEvent(&param, [&notified](QObject *) { ++notified; });
        WriteParamValue(&param, c.Written);
        EXPECT_EQ(notified, c.Notified) << c.What;
        EXPECT_EQ(param.GetValue(), c.Written) << c.What;
    }
}
