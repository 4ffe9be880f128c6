#pragma once
// The platform's colour value: a 32-bit integer holding red in the lowest byte, then green and blue
// ($00BBGGRR). Files store colours in this form, so it stays an integer; drawing converts to QColor.

#include <QColor>
#include <QtGlobal>

using TColor = qint32;

constexpr TColor RGBToColor(int red, int green, int blue)
{
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(TColor colour)
{
    return colour & 0xFF;
}
constexpr int GetGValue(TColor colour)
{
    return (colour >> 8) & 0xFF;
}
constexpr int GetBValue(TColor colour)
{
    return (colour >> 16) & 0xFF;
}

inline QColor ColorToQColor(TColor colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
inline TColor QColorToColor(const QColor& colour)
{
    return RGBToColor(colour.red(), colour.green(), colour.blue());
}

inline constexpr TColor clBlack = RGBToColor(0, 0, 0);
inline constexpr TColor clWhite = RGBToColor(255, 255, 255);
inline constexpr TColor clRed = RGBToColor(255, 0, 0);
inline constexpr TColor clBlue = RGBToColor(0, 0, 255);
inline constexpr TColor clOlive = RGBToColor(128, 128, 0);
inline constexpr TColor clAqua = RGBToColor(0, 255, 255);
inline constexpr TColor clGray = RGBToColor(128, 128, 128);
