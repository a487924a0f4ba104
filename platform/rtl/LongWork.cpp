#include "rtl/LongWork.h"

#include "rtl/Exception.h"

#include <utility>

namespace {

TLongWorkBeat &Beat()
{
    static TLongWorkBeat beat;
    return beat;
}

bool &StopAsked()
{
    static bool asked = false;
    return asked;
}

} // namespace

TLongWorkBeat SetLongWorkBeat(TLongWorkBeat beat)
{
    return std::exchange(Beat(), std::move(beat));
}

void LongWorkBeat()
{
    if (Beat())
        Beat()();
}

void AskLongWorkStop(bool ask)
{
    StopAsked() = ask;
}

bool TakeLongWorkStop()
{
    return std::exchange(StopAsked(), false);
}

void LongWorkCheckpoint()
{
    LongWorkBeat();
    if (TakeLongWorkStop())
        throw ETerminated(QStringLiteral("user break"));
}
