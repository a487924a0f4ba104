/*
 * Holds the deliverable's single settings object, made on first use.
 */
#include "uFormRepositSettings.h"

TFormRepositSettings &FormRepositSettings()
{
    static TFormRepositSettings settings;
    return settings;
}

bool UsesPlainFileFunctions()
{
    return FormRepositSettings().FileFunctions == TFileFunctions::Plain;
}
