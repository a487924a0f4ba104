#pragma once
// Binding to OvxRes, the library of button images. The library is loaded by
// its full path in the host executable's folder when the deliverable first
// asks for it (InitOvxResLib, or the first image), failures silently leave
// the handle empty, and FinalizeOvxResLib frees it. Callers test the handle
// before use.

#include <QImage>

namespace uOvxResLib {
void InitOvxResLib();
void FinalizeOvxResLib();
// Whether the library is loaded (the handle is not empty).
bool OvxResHandle();
// Image `number` at size x size pixels (16 when size <= 0); a null image
// when the library or the number is missing.
QImage OvxResImage(int number, int size = 16);
} // namespace uOvxResLib
