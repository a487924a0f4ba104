#pragma once
// Short forms of the parameter declarations the point-of-service procedures
// register: an In of a number, a date or a text, and the DATASET cursor.

#include "server/packages/PackageUtil.h"

namespace ServerPkg {
namespace PosParam {

inline TProcParamDecl Float(const char *name)
{
    return In(QLatin1String(name), TOraDataType::Float);
}
inline TProcParamDecl Date(const char *name)
{
    return In(QLatin1String(name), TOraDataType::Date);
}
inline TProcParamDecl Text(const char *name)
{
    return In(QLatin1String(name), TOraDataType::String);
}
inline TProcParamDecl Dataset()
{
    return Out(QStringLiteral("DATASET"), TOraDataType::Cursor);
}

} // namespace PosParam
} // namespace ServerPkg
