#pragma once

#include <QWidget>

namespace tarnwick {

class WelcomeCardGrid;

// Welcome page 4: one card per colour theme; choosing one applies it and passes the page.
class WelcomePage4 : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomePage4(QWidget *parent = nullptr);

    WelcomeCardGrid *grid() const { return m_grid; }
    // Chooses the theme at `index` as its card would.
    void choose(int index);

private:
    WelcomeCardGrid *m_grid;
};

} // namespace tarnwick
