#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace tarnwick {

class MySwitch;

// The rows of the settings pages: a section title, and full-width rows that react to a tap as a
// whole, showing either a switch or the current value at the right.
class SettingRows
{
public:
    struct Row
    {
        QLabel *value = nullptr;
        MySwitch *toggle = nullptr;
    };
    // Lays `page` out as a settings page titled `title`: the title bar over a scrolling column;
    // returns the column that the sections and rows go into.
    static QWidget *setUpPage(QWidget *page, const QString &title);
    // Adds a section title to `column` (whose layout is a vertical box).
    static void addSection(QWidget *column, const QString &title);
    // Adds a row labelled `label`; a tap on it, or on its switch, runs `onTap`.
    static Row addRow(QWidget *column, const QString &label, bool withSwitch, std::function<void()> onTap);
};

} // namespace tarnwick
