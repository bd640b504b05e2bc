#pragma once

#include <QWidget>

namespace tarnwick {

// What a view shows when its content failed to load: the error picture and the error text.
class MyErrorWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MyErrorWidget(
        const QString &text, int height = 0, int pictureSize = 100, QWidget *parent = nullptr);
};

} // namespace tarnwick
