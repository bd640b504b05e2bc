/*
 * Shows the events that start on one date under a title bar, or a hint when the day has none. The
 * constructor builds the bar, the hint and the list, then subscribes to the shared schedule
 * stream. From then on each changed signal runs follow(), which filters the stream's events by the
 * date and swaps hint and list. The page keeps no events of its own: events() reads them back from
 * the list widget. Adding a task goes through the shared pending entry, which is filled before the
 * input page opens.
 */
#include "ui/schedule/DateDetailPage.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleDataStream.h"
#include "core/schedule/ScheduleEntryPreset.h"
#include "core/schedule/ScheduleEventSortUtil.h"
#include "ui/schedule/ScheduleEventList.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/AppBarRightCloseWidget.h"
#include "ui/toolkit/CaptionRoom.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/RouteBackButton.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tarnwick {

// Month and day carry no leading zeros: 6 May ends in "5月6日".
QString DateDetailPage::titleOf(const QDate &date)
{
    return QStringLiteral("周%1 · %2月%3日")
        .arg(CalendarUtil::weekdayChar(date.dayOfWeek()))
        .arg(date.month())
        .arg(date.day());
}

DateDetailPage::DateDetailPage(const QDate &targetDate, QWidget *parent)
    : QWidget(parent)
    , m_date(targetDate)
    , m_stream(globalProviderContainer().read(scheduleDataStreamProvider))
{
    setObjectName(QStringLiteral("DateDetailPage"));
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(16, 0, 8, 0);
    // On a small window the page is a pushed route: the back arrow leads back (the close control
    // of wider windows, where it is a dialog, hides there).
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("pageBack"));
    m_back->setAutoRaise(true);
    m_back->setToolTip(QStringLiteral("返回"));
    m_back->setFixedSize(36, 36);
    connect(m_back, &QToolButton::clicked, this, [this] { PageUtil::closePage(this); });
    markAsLeaveControl(m_back);
    h->addWidget(m_back);
    // Needs m_back to exist already. With the arrow shown the left margin shrinks from 16 to 8, as
    // the arrow's 36 px box then stands before the title.
    const auto followWidth = [this, h] {
        const bool small = Responsive::isSmall(this);
        m_back->setVisible(small);
        h->setContentsMargins(small ? 8 : 16, 0, 8, 0);
    };
    // Sets the arrow and margin for the present width before the callback is registered for later
    // changes.
    followWidth();
    Responsive::followWidthClass(this, followWidth);
    m_title = new QLabel(titleOf(m_date), bar);
    m_title->setObjectName(QStringLiteral("date_detail_title"));
    m_title->setTextFormat(Qt::PlainText);
    // Starts with an empty icon; the theme callback below draws the real one, so its colour is
    // renewed together with the title's.
    auto *add = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); }, [this] { addTask(); }, 36, bar);
    add->setObjectName(QStringLiteral("date_detail_add"));
    add->setToolTip(QStringLiteral("添加"));
    h->addWidget(m_title, 1);
    h->addWidget(add);
    h->addWidget(new AppBarRightCloseWidget(bar));
    CaptionRoom::addTo(bar);
    // Decided once here and captured by value, so a theme change recolours the title but does not
    // ask the clock again.
    const bool today = m_date == Clock::instance().today();
    ToolkitTheme::follow(this, [this, add, today] {
        m_back->setIcon(RouteBackButton::arrowIcon(m_back->devicePixelRatioF()));
        const ThemeData &theme = ToolkitTheme::data();
        m_title->setFont(ToolkitTheme::font(theme.titleLarge));
        ToolkitTheme::setTextColor(
            m_title, ToolkitTheme::color(today ? theme.paint.accentText : theme.scheme.onSurface));
        add->setIcon(
            IconUtil::icon(QStringLiteral("add"), ToolkitTheme::color(theme.scheme.onSurfaceVariant), 20));
        add->setIconSize(QSize(20, 20));
    });

    m_empty = new QWidget(this);
    auto *ev = new QVBoxLayout(m_empty);
    ev->addStretch(1);
    auto *icon = new QLabel(m_empty);
    icon->setAlignment(Qt::AlignCenter);
    ToolkitTheme::follow(icon, [icon] {
        icon->setPixmap(IconUtil::pixmap(QStringLiteral("date"),
            ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.3), 48, icon->devicePixelRatioF()));
    });
    ev->addWidget(icon);
    for (const QString &text : { QStringLiteral("这一天还没有任务"), QStringLiteral("点击“+”添加新任务") }) {
        auto *label = ToolkitTheme::label(
            text, &ThemeData::bodyMedium,
            [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); }, m_empty);
        label->setAlignment(Qt::AlignCenter);
        ev->addWidget(label);
    }
    ev->addStretch(1);

    m_list = new ScheduleEventList(QStringLiteral("date_detail_item_"), 16, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // Hint and list both stretch, but follow() shows just one of them at a time, so the visible
    // one gets all the room below the bar.
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_list, 1);
    connect(&m_stream, &StreamStateBase::changed, this, &DateDetailPage::follow);
    // The stream may already hold its events, and no signal would come for those, so the first
    // fill is done by hand. It has to stay after the creation of m_empty and m_list, which it
    // uses.
    follow();
}

const MyEventList &DateDetailPage::events() const
{
    return m_list->events();
}

void DateDetailPage::follow()
{
    // While the events load or after a failure the day shows as empty, not as an error.
    m_list->setEvents(
        m_stream.value() ? ScheduleEventSortUtil::eventsStartingOn(*m_stream.value(), m_date) : MyEventList {});
    // events() reads the list widget, so these two lines depend on setEvents() having run first.
    m_empty->setVisible(events().isEmpty());
    m_list->setVisible(!events().isEmpty());
}

void DateDetailPage::addTask()
{
    // Taken by reference: the changes must land in the shared entry, not in a copy. The preset
    // starts from the entry's current value and puts the page's date on it.
    auto &entry = globalProviderContainer().read(inputtingCoreDataProvider);
    entry.setNewCoreData(ScheduleEntryPreset::onDate(entry.value(), m_date));
    // An empty parent id keeps the new task from being filed under a parent set earlier. Both
    // writes come before the page opens, so the entry is complete by then.
    entry.setParentIndexId(QString());
    PageUtil::openPage(this, PageUtil::kInputRouteName);
}

} // namespace tarnwick
