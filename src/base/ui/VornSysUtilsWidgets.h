#pragma once
// The routines of the small utilities that work on widgets, fonts and pictures.

#include "sxcanvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

class QListWidget;
class TValueListEditor;

// Installs the widget message boxes behind MessageBoxWithAppTitle and friends.
void InstallWidgetMessageBoxes();
// Installs the widget input box and colour dialog behind InputQuery and ExecuteColorDialog.
void InstallWidgetInputBoxes();
// Installs every window the base library asks through: the hourglass, the message boxes, the input box
// and colour dialog, the message window with its link and the question window with answers to all. The
// program calls it once at start-up.
void InstallBaseWindows();

// Sets the font's pixel height to the largest at which the text is no wider than the width (never
// below 1); the font grows as well as shrinks. An empty text leaves the font as it is.
void FitFontHeightToWidth(QFont& font, const QString& text, int width);
void FitFontHeightToWidth(QPainter& canvas, const QString& text, int width);

void StretchDrawBitmap(QPainter& canvas, const QRect& dest, const QImage& bitmap, TRasterOp rop);
void StretchDrawBitmapRect(QPainter& canvas, const QRect& source, const QRect& dest, TRasterOp rop,
                           const QImage& bitmap);

// One memory of each kind for the whole program; each save replaces the previous one.
void SaveCheckListStates(const QListWidget* list);
void RestoreCheckListStates(QListWidget* list, Qt::CheckState state);
void SaveValueListStrings(const TValueListEditor* editor);
void RestoreValueListValues(TValueListEditor* editor);
