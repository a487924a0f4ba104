#pragma once
// OvxRes, the library of button images (OvxRes.so). Images are drawn on
// request by number:
//   1 apply (check)    2 cancel (cross)   3 exit      4 help (question)
//   5 add              6 delete           7 edit      8 find
//   9 filter          10 sort            11 print    12 folder
//  51 apply           52 cancel          53 exit     55 view
//  64 send by e-mail  65 save            66 prepare
// 101..110 navigation: first, prior, next, last, insert, delete, edit,
//          post, cancel, refresh.
// Callers load the library by full path from the host executable's folder;
// without it there are no images.

#include <QImage>

#define OVXRES_EXPORT __attribute__((visibility("default")))

inline constexpr const char *OvxResFileName = "OvxRes.so";

extern "C" {
using OvxResImageProc = bool (*)(int number, int size, QImage &image);
using OvxResNumbersProc = const int *(*)(int &count);

// Draws image `number` at size x size pixels (16 when size <= 0); false for
// an unknown number.
OVXRES_EXPORT bool OvxResImage(int number, int size, QImage &image);
// The numbers the library holds.
OVXRES_EXPORT const int *OvxResNumbers(int &count);
}
