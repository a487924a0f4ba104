#pragma once
// Button images of the image library as two-image glyphs (normal and
// greyed side by side), as the windows' bit-buttons take them.

#include <QPixmap>

class TBitBtn;

// Image `number` of the image library with its greyed copy; a null pixmap
// when the library or the image is missing.
QPixmap ResourceGlyph(int number);
// Clears the button's glyph and gives it image `number`, two glyphs.
void LoadButtonGlyph(TBitBtn *button, int number);
