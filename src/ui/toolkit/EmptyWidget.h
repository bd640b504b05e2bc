#pragma once

#include <QWidget>

namespace tarnwick {

// What a list shows when it has nothing: the empty picture, a title and an optional second
// text. With a height the column has that height; without, it fills what its parent gives it.
class EmptyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyWidget(const QString &title, const QString &subtitle = QString(), int height = 0,
        int pictureSize = 100, QWidget *parent = nullptr);
};

} // namespace tarnwick
