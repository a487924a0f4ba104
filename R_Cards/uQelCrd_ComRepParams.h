#pragma once
// The report parameters of the card window: one parameter per option that
// several parameter pages share, mirrored by the page controls and read by the
// report modules when they prepare.

#include "uParams.h"

#include <QString>

class QObject;

// One report-parameter declaration.
struct TRepParamDeclare {
    QString Name;
    TMyParamType DataType = ptUnknown;
};

// The card table, in declaration order.
inline constexpr int kCardRepParamCount = 7;
const TRepParamDeclare *CardRepParams();

// Clears the window's parameter collection and adds the seven parameters in
// table order. The window must be the card main window; any other object stops
// with an assertion and leaves everything untouched.
void RepParamsCreate(QObject *pFrm_Cards);
