#pragma once
// Milliseconds on a steady clock (never set back, not the wall clock), counted
// from the first call in the process: for waits and gaps, never for dates.

#include <QtGlobal>

qint64 SteadyClockMs();

// A clock that SteadyClockMs reads instead (null: the steady clock again),
// for tests of waits and gaps that would otherwise sleep; gives the one it
// replaces. It must not go back.
using TSteadyClockSource = qint64 (*)();
TSteadyClockSource SetSteadyClockSource(TSteadyClockSource source);
