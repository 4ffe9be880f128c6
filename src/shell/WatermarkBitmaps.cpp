/*
 * Loads the program's pictures from the resources compiled into it, registering those resources
 * before each use.
 */
#include "WatermarkBitmaps.h"

#include "SerixConstants.h"

#include <memory>

// Outside any namespace, as the resource initialiser is declared at global scope.
static void InitResources()
{
    // The static's initialiser runs only on the first call, so repeated calls cost nothing.
    static const bool once = [] {
        Q_INIT_RESOURCE(shellresources);
        return true;
    }();
    (void)once;
}

void LoadWatermarkBitmaps(TSerixOptions& options)
{
    InitResources();
    constexpr int Count = 8;
    options.SetWatermarkCount(Count);
    // Index 0 loads watermark101.png and index 7 loads watermark108.png.
    for (int i = 0; i < Count; ++i)
        options.SetWatermark(i, std::make_unique<QImage>(QStringLiteral(":/watermark%1.png").arg(101 + i)));
}

const QImage& PatternBitmap()
{
    InitResources();
    // Being static, the image outlives the call, so the returned reference stays valid.
    static const QImage bitmap(QStringLiteral(":/bmpFDoubleDiagonal.png"));
    return bitmap;
}

const QImage& ProgramIcon()
{
    InitResources();
    static const QImage icon(QStringLiteral(":/SXutil.png"));
    return icon;
}
