#pragma once

#include "core/me/GlobalSetting.h"

#include <QWidget>

#include <array>
#include <functional>

class QToolButton;
class QVBoxLayout;

namespace tarnwick {

// The column of page buttons on the side rail: Trob, tasks, calendar, focus, statistics and
// search; Trob and focus/statistics only while switched on in the settings.
class IndexSideNav : public QWidget
{
    Q_OBJECT
public:
    enum Button { trob, task, calendar, focus, stats, search, count };

    explicit IndexSideNav(std::array<std::function<void()>, count> actions, QWidget *parent = nullptr);
    void setState(const GlobalSetting &settings, int currentPage, const QColor &selected, const QColor &other);
    QToolButton *button(Button b) const { return m_buttons[b]; }
    // The page a button selects.
    static int pageOf(Button b);
    static QString keyOf(Button b);

private:
    std::array<QToolButton *, count> m_buttons{};
    QVBoxLayout *m_layout;
};

} // namespace tarnwick
