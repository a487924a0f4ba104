#pragma once
// OvxRes, the library of button images (OvxRes.so). Images are answered by
// number, by what the windows use them for:
//   1 find      2 sort       3 report (workbook)  4 filter
//   5 first     6 prior      7 next               8 last        9 refresh
//  10 mark all rows         11 unmark all rows   12 invert the marks
//  51 apply    52 cancel    53 close             55 view
//  64 send by e-mail        65 save              66 prepare
// 101..110 the data navigator: first, prior, next, last, refresh, insert,
//          edit, delete, post, cancel.
// Each image comes from the desktop's icon theme (freedesktop icon names),
// else from the application style's standard icons, else the library draws
// it. The three marking images come from the theme only when it has all
// three, so that they always look alike.
// Callers load the library by full path from the host executable's folder;
// without it there are no images.

#include <QImage>

#define OVXRES_EXPORT __attribute__((visibility("default")))

inline constexpr const char *OvxResFileName = "OvxRes.so";

extern "C" {
using OvxResImageProc = bool (*)(int number, int size, QImage &image);
using OvxResNumbersProc = const int *(*)(int &count);

// Image `number` at size x size pixels (16 when size <= 0); false for an
// unknown number.
OVXRES_EXPORT bool OvxResImage(int number, int size, QImage &image);
// The numbers the library holds.
OVXRES_EXPORT const int *OvxResNumbers(int &count);
}
