#pragma once
// Work that holds the main thread for long - one SQL statement over a large
// table, a long walk - beats now and then, so that the windows repaint and a
// cancel is seen. What a beat does is set by whatever shows the work's
// progress (the progress window processes pending events); with nothing set,
// a beat does nothing.

#include <functional>

using TLongWorkBeat = std::function<void()>;

// Installs the beat and answers the one it replaces.
TLongWorkBeat SetLongWorkBeat(TLongWorkBeat beat);

// One beat of long work; cheap enough to call every few thousand steps.
void LongWorkBeat();

// A stop asked of the long work under way (the progress window's cancel), for
// work that cannot look at the window itself: a long SQL statement ends at its
// next beat. The stop is taken once; asking false withdraws it (the work saw
// the cancel by itself, or the window went).
void AskLongWorkStop(bool ask);
// True once after a stop was asked.
bool TakeLongWorkStop();

// A beat of long work at a point where it may end: a loop that fills, builds
// or writes outside a statement calls it every few thousand steps. A stop
// asked meanwhile is taken and raises the user break (ETerminated "user
// break"), as a long statement ends, so the run ends the same way.
void LongWorkCheckpoint();
