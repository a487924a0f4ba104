#pragma once
// Milliseconds on a steady clock (never set back, not the wall clock), counted
// from the first call in the process: for waits and gaps, never for dates.

#include <QtGlobal>

qint64 SteadyClockMs();
