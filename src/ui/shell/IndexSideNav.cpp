/*
 * Builds a vertical column of six icon buttons and redraws it for the current page and settings.
 * The constructor creates the buttons and wires each to a caller-supplied action, but sets no
 * icons and hides nothing, so setState must run before the column looks right and again whenever
 * the page, settings or colours change. A click only runs its action; the highlight moves with the
 * next setState.
 */
#include "ui/shell/IndexSideNav.h"

#include "ui/shell/IconUtil.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
// Indexed by Button, like kTips, keys and pages: a new or moved enum value needs the same change
// in all four.
const char *const kIcons[] = {"trob", "task", "calendar", "focus", "stats", "search"};
const char *const kTips[] = {"Trob", "待办", "日程", "专注", "统计", "搜索"};
} // namespace

int IndexSideNav::pageOf(Button b)
{
    // Button and page numbers part after search's neighbour focus: stats is button 4 but page 5,
    // as page 4 has no button.
    static constexpr int pages[] = {0, 1, 2, 3, 5, 6};
    return pages[b];
}

QString IndexSideNav::keyOf(Button b)
{
    static const char *const keys[] = {"index_side_nav_trob_button",  "index_side_nav_task_button",
                                       "index_side_nav_calendar_button", "index_side_nav_focus_button",
                                       "index_side_nav_stats_button", "index_side_nav_search_button"};
    return QString::fromLatin1(keys[b]);
}

IndexSideNav::IndexSideNav(std::array<std::function<void()>, count> actions, QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    for (int i = 0; i < count; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(keyOf(static_cast<Button>(i)));
        b->setAutoRaise(true);
        b->setFixedSize(40, 40);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QString::fromUtf8(kTips[i]));
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; }"
                                        "QToolButton:hover { background: rgba(128,128,128,0.15); }"));
        // Actions are matched by position, so the caller must pass them in Button order.
        connect(b, &QToolButton::clicked, this, actions[static_cast<size_t>(i)]);
        m_buttons[static_cast<size_t>(i)] = b;
        m_layout->addWidget(b, 0, Qt::AlignHCenter);
    }
}

void IndexSideNav::setState(const GlobalSetting &settings, int currentPage, const QColor &selected,
                            const QColor &other)
{
    for (int i = 0; i < count; ++i) {
        const auto b = static_cast<Button>(i);
        QToolButton *button = m_buttons[static_cast<size_t>(i)];
        const bool shown = b == trob ? settings.openTrob : (b == focus || b == stats) ? settings.openTomato : true;
        button->setVisible(shown);
        // On page 4 nothing matches, so every button is drawn unselected.
        const bool isSelected = pageOf(b) == currentPage;
        const int size = b == trob ? 22 : 24;
        const QString name = QString::fromLatin1(kIcons[i]) + (isSelected ? QStringLiteral("_on") : QStringLiteral("_off"));
        button->setIcon(IconUtil::icon(name, isSelected ? selected : other, size));
        button->setIconSize(QSize(size, size));
        button->setProperty("selected", isSelected);
    }
}

} // namespace tarnwick
