#pragma once
// The report parameters of the client window: options that several parameter
// pages share, mirrored by the page check boxes and read by the report
// modules when they prepare.

#include "uParams.h"

#include <QString>

class IAmountMainForm;

// One report-parameter declaration.
struct TAmountRepParamDeclare {
    QString Name;
    TMyParamType DataType = ptUnknown;
};

// The client table, in declaration order.
inline constexpr int kAmountRepParamCount = 3;
const TAmountRepParamDeclare *AmountRepParams();

// Clears the window's parameter collection and adds the three parameters in
// table order. The window is required (an assertion names it otherwise).
void RepParamsCreate(IAmountMainForm *pFrm_Amount);
