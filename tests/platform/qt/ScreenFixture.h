#pragma once
// The one screen of the screen tests (Qt's offscreen platform), started before
// the first test and closed after the last, and small helpers over it.
#include <string>

#include <QImage>
#include <QWidget>

#include "platform/qt/QtScreen.h"
#include "platform/vcl/Control.h"

TQtScreen& TestScreen();

// The widget of a control; fails the test (and returns nullptr) when it has none.
QWidget* PeerWidget(const TControl& control);
// The picture of a widget as the screen shows it.
QImage Picture(QWidget* widget);
// How many pixels of a rectangle of the picture have (nearly) the colour.
int CountColour(const QImage& image, const QRect& area, QColor colour);
