#pragma once

#include <QWidget>

namespace tarnwick {

// What a view shows while its content loads: a wave of five bars and "加载中".
class LoadingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingWidget(int height = 0, int spinnerSize = 24, QWidget *parent = nullptr);
};

} // namespace tarnwick
