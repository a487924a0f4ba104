#include "rtl/LongWork.h"

#include <utility>

namespace {

TLongWorkBeat &Beat()
{
    static TLongWorkBeat beat;
    return beat;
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
