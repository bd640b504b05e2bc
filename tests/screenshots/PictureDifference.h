#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

namespace tarnwick::shots {

// Where two drawings of one picture differ: the smallest rectangle holding every pixel whose
// colour differs (alpha aside, as the pictures are compared), and how many pixels those are.
// Drawings of different sizes differ everywhere either covers.
struct PictureDifference
{
    QRect box;
    qint64 pixels = 0;
};
PictureDifference pictureDifference(const QImage &a, const QImage &b);

// The widget of `window` (or of a pop-up shown over it) under the middle of `box`, in window
// coordinates, with the widgets around it up to the window: "QLineEdit#searchField in
// QWidget#searchBar in SearchPage#SearchPage" (the accessible name where there is no object name).
QString widgetUnder(QWidget *window, const QRect &box);

// One line for the log: "23 pixels in 2x12+630+22, under QLineEdit#searchField in …".
QString describeDifference(QWidget *window, const QImage &before, const QImage &after);

// A drawing packed small enough to keep every picture of a run for comparing, and unpacked.
QByteArray packPicture(const QImage &image);
QImage unpackPicture(const QByteArray &packed);

} // namespace tarnwick::shots
