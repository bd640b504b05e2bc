#pragma once

#include <QWidget>

namespace tarnwick {

// The login page's greeting: "Welcome!" in large bold type over a small bold line. The line is
// in the theme's muted text colour, which reads at 4.5:1 on the page in both modes.
class WelcomeTextWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeTextWidget(QWidget *parent = nullptr);
};

} // namespace tarnwick
