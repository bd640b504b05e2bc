#pragma once

#include <QMap>
#include <QWidget>

namespace tarnwick {

class MySwitch;

// "三只Trob设置": whether the tips card opens with the board and which period tabs the board
// shows, one switch row each; a change is saved when it is made and the board follows at once.
class TrobSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit TrobSettingPage(QWidget *parent = nullptr);

    // The switch of a row, by the row's label.
    MySwitch *switchOf(const QString &rowLabel) const { return m_switches.value(rowLabel); }
    // Taps a row as the user would.
    void tapRow(const QString &rowLabel);

private:
    void follow();
    void addSection(const QString &title);
    void addRow(const QString &label);

    QWidget *m_column;
    QMap<QString, MySwitch *> m_switches;
};

} // namespace tarnwick
