#pragma once

#include "ui/me/MeScrollPage.h"

namespace tarnwick {

class MyToggleSwitch;

// "选择主题": the theme mode (system, light, dark) and the fourteen colour themes, each a card in
// its seed colour; a choice restyles the whole application at once.
class ThemePage : public MeScrollPage
{
    Q_OBJECT
public:
    explicit ThemePage(QWidget *parent = nullptr);

    // Chooses a mode or a colour theme as the toggle or a card would.
    void chooseMode(int mode);
    void chooseTheme(int index);
    MyToggleSwitch *modeToggle() const { return m_mode; }
    // The position of the card that shows the check mark.
    int checkedTheme() const;

private:
    void follow();

    MyToggleSwitch *m_mode = nullptr;
    QList<QWidget *> m_cards;
};

} // namespace tarnwick
