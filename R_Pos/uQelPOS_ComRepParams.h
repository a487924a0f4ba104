#pragma once
// The report parameters of the point-of-service window: one parameter per
// option that several parameter pages share, mirrored by the page controls and
// read by the report modules when they prepare.

#include "uParams.h"

#include <QString>

class IPosMainForm;

// One report-parameter declaration.
struct TRepParamDeclare {
    QString Name;
    TMyParamType DataType = ptUnknown;
};

// The point-of-service table, in declaration order.
inline constexpr int kPosRepParamCount = 10;
const TRepParamDeclare *PosRepParams();

// Clears the window's parameter collection and adds the ten parameters in
// table order. The window is required (an assertion names it otherwise).
void RepParamsCreate(IPosMainForm *pFrm_Pos);
