#pragma once
// The program's pictures: the eight watermarks of the reports (resources 101 to 108, from the widest,
// 250 x 97, to the tallest, 100 x 246), the pattern bitmap "bmpFDoubleDiagonal" and the program's icon.

#include <QImage>

class TSerixOptions;

// Sets the options' number of watermarks to 8 and loads resources 101 to 108 into them in that order.
void LoadWatermarkBitmaps(TSerixOptions& options);

// The 8 x 8 double diagonal pattern, loaded on first use.
const QImage& PatternBitmap();

// 64 x 64.
const QImage& ProgramIcon();
