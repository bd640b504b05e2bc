#include "ui/schedule/DateDetailPage.h"

#include "core/base/Clock.h"
#include "core/base/ProviderContainer.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleDataStream.h"
#include "core/schedule/ScheduleEntryPreset.h"
#include "core/schedule/ScheduleEventSortUtil.h"
#include "ui/lists/OpenDetailPageWrapper.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/AppBarRightCloseWidget.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

namespace tarnwick {

namespace {

constexpr int kDateRowHeight = 44;

// The day's events as painted rows with the end mark under them.
class DateDetailRows : public QWidget
{
public:
    DateDetailRows(const MyEventList *list, QWidget *parent)
        : QWidget(parent)
        , m_list(list)
    {
        setCursor(Qt::PointingHandCursor);
    }
    void refresh()
    {
        setFixedHeight(static_cast<int>(m_list->size() * kDateRowHeight + 56));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const ThemeData &theme = ToolkitTheme::data();
        for (int i = 0; i < m_list->size(); ++i) {
            const QRectF row(16, i * kDateRowHeight, width() - 32, kDateRowHeight);
            ScheduleTilePainter::paintEventRow(
                p, row.adjusted(0, 4, 0, -4), m_list->at(i), devicePixelRatioF());
            p.setPen(ToolkitTheme::color(theme.scheme.outlineVariant, 0.5));
            p.drawLine(
                QPointF(row.left() + 22, row.bottom() - 0.5), QPointF(row.right(), row.bottom() - 0.5));
        }
        p.setFont(ToolkitTheme::font(theme.bodySmall));
        p.setPen(ToolkitTheme::color(theme.paint.hint));
        p.drawText(QRectF(0, m_list->size() * kDateRowHeight, width(), 40), Qt::AlignCenter,
            QStringLiteral("~~~到底啦~~~"));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int i = static_cast<int>(event->position().y() / kDateRowHeight);
        if (event->button() == Qt::LeftButton && i >= 0 && i < m_list->size()) {
            OpenDetailPageWrapper::openItem(this, *m_list->at(i).todoWithCategory, CoreDataType::todo);
        }
    }

private:
    const MyEventList *m_list;
};

} // namespace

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
    m_title = new QLabel(titleOf(m_date), bar);
    m_title->setObjectName(QStringLiteral("date_detail_title"));
    m_title->setTextFormat(Qt::PlainText);
    auto *add = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); }, [this] { addTask(); }, 36, bar);
    add->setObjectName(QStringLiteral("date_detail_add"));
    add->setToolTip(QStringLiteral("添加"));
    h->addWidget(m_title, 1);
    h->addWidget(add);
    h->addWidget(new AppBarRightCloseWidget(bar));
    const bool today = m_date == Clock::instance().today();
    ToolkitTheme::follow(this, [this, add, today] {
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

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *rows = new DateDetailRows(&m_list, scroll);
    m_rows = scroll;
    scroll->setWidget(rows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_rows, 1);
    connect(&m_stream, &StreamStateBase::changed, this, &DateDetailPage::follow);
    follow();
}

void DateDetailPage::follow()
{
    // While the events load or after a failure the day shows as empty, not as an error.
    m_list = m_stream.value() ? ScheduleEventSortUtil::eventsStartingOn(*m_stream.value(), m_date)
                              : MyEventList {};
    m_empty->setVisible(m_list.isEmpty());
    m_rows->setVisible(!m_list.isEmpty());
    static_cast<DateDetailRows *>(static_cast<QScrollArea *>(m_rows)->widget())->refresh();
}

void DateDetailPage::addTask()
{
    auto &entry = globalProviderContainer().read(inputtingCoreDataProvider);
    entry.setNewCoreData(ScheduleEntryPreset::onDate(entry.value(), m_date));
    entry.setParentIndexId(QString());
    PageUtil::openPage(this, PageUtil::kInputRouteName);
}

} // namespace tarnwick
