#ifndef STARTUP_H
#define STARTUP_H

#include <QtGlobal>

class QWidget;

// The primary screen's logical DPI over 96; 1.0 when there is no screen.
qreal screenDpiScale();

// What the program does before it builds the main window: the 10-point
// application font, the executable's folder as the current folder, where
// "Logs" goes, and a write past a file size limit failing like one to a full
// disk instead of ending the process. Returns the screen's scale, read
// before the font changes.
qreal prepareApplication();

// Gives a widget and every widget below it the 10-point font and divides
// their present sizes by the scale.
void scaleWidgetFonts(QWidget *widget, qreal scale);

// How many times the widget's font is as high as the 10-point font at 96 DPI
// that the forms are laid out for; never less than 1.
qreal fontScale(const QWidget *widget);

#endif // STARTUP_H
