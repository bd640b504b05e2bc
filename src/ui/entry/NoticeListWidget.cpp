/*
 * Shows the reminder choices of a task as tappable rows over a ReminderListState, which holds the
 * selection and decides which rows there are. A tap on a choice changes the state and then calls
 * report(), which hands the selected values to the callback and has rebuild() make the rows anew.
 * The custom row takes a detour: openCustom() shows a time wheel in a bottom sheet, and its
 * confirmation comes back through confirmCustom().
 */
#include "ui/entry/NoticeListWidget.h"

#include "core/base/Clock.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/MySwitch.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/TimeWheelChooser.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
using ReminderRow = ReminderListState::Row;

// One row of the list: the title (bold when selected), an optional faint subtitle, and at the
// end a check mark, a right arrow or a switch.
RowButton *noticeListRow(const ReminderRow &row, QWidget *parent, std::function<void()> onTap)
{
    auto *button = new RowButton(parent);
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(20, 12, 20, 12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The strong row keeps weight 400 even when selected, as its switch already shows the state.
    QLabel *title = TT::label(row.title, &ThemeData::titleSmall, [] { return TT::color(TT::data().paint.text); },
        button, row.selected && row.kind != ReminderRow::Kind::strong ? 700 : 400);
    title->setObjectName(QStringLiteral("rowTitle"));
    // Lets the mouse through, so that a tap on the text goes to the button beneath.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    if (!row.subtitle.isEmpty()) {
        QLabel *sub = TT::label(
            row.subtitle, &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.text, 0.5); }, button);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    if (row.kind == ReminderRow::Kind::strong) {
        // The switch runs the same action as a tap on the row. The lambda copies onTap, because
        // the original is moved into the click connection further down.
        auto *toggle = new MySwitch(row.selected, [onTap](bool) { onTap(); }, button);
        toggle->setObjectName(QStringLiteral("strongSwitch"));
        line->addWidget(toggle);
    } else {
        auto *icon = new QLabel(button);
        // The label is added even if it stays without a pixmap, so its 20 pixels are reserved and
        // the texts do not shift when the check mark appears.
        icon->setFixedSize(20, 20);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        const bool custom = row.kind == ReminderRow::Kind::custom;
        if (custom || row.selected) {
            // The arrow wins over the check mark: a custom row shows it whether selected or not.
            icon->setPixmap(IconUtil::pixmap(custom ? QStringLiteral("right") : QStringLiteral("check"),
                custom ? TT::color(TT::data().paint.icon, 0.5) : TT::color(TT::data().paint.accentIcon), 20,
                button->devicePixelRatioF()));
        }
        line->addWidget(icon);
    }
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(onTap));
    return button;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    QLabel *label = TT::label(text, &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.textVariant); }, parent);
    label->setContentsMargins(20, 8, 20, 4);
    return label;
}
} // namespace

NoticeListWidget::NoticeListWidget(TodoNoticeType type, bool strongReminder, QList<qint64> values,
    std::function<void(const QList<qint64> &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_state(type, strongReminder, std::move(values), Clock::instance().now())
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("noticeListWidget"));
    setMinimumWidth(320);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 8);
    m_rows->setSpacing(0);
    // Needs m_rows, so it comes last. The callback is not called for the initial values.
    rebuild();
}

// Must follow the change of m_state, since both the callback and the rebuilt rows read the new
// selection from it.
void NoticeListWidget::report()
{
    if (m_onChanged) {
        m_onChanged(m_state.selected());
    }
    rebuild();
}

void NoticeListWidget::rebuild()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (item->widget()) {
            // A rebuild usually starts inside the click of one of these rows. The row is therefore
            // hidden at once but deleted only back in the event loop; a direct delete would
            // destroy the button while it is still sending its signal.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        // takeAt() leaves the item to the caller, and deleting it does not delete its widget.
        delete item;
    }
    // Counts only the rows that become buttons. For none, value, recentHeading, recent the names
    // are noticeRow0, noticeRow1 and noticeRow2, as the heading leaves the loop pass early.
    int index = 0;
    for (const ReminderRow &row : m_state.rows()) {
        std::function<void()> tap;
        switch (row.kind) {
        case ReminderRow::Kind::none:
            tap = [this] {
                m_state.selectNone();
                report();
            };
            break;
        case ReminderRow::Kind::value:
            // The value is copied, as row refers to a list element that need not exist any more
            // when the tap comes.
            tap = [this, v = row.value] {
                m_state.toggleValue(v);
                report();
            };
            break;
        case ReminderRow::Kind::custom:
            tap = [this] { openCustom(); };
            break;
        case ReminderRow::Kind::recentHeading:
            m_rows->addWidget(new Divider(this));
            m_rows->addWidget(heading(row.title, this));
            continue;
        case ReminderRow::Kind::recent:
            tap = [this, v = row.value] {
                m_state.addRecent(v);
                report();
            };
            break;
        case ReminderRow::Kind::strong:
            m_rows->addWidget(new Divider(this));
            tap = [] { ToastUtil::showWarning(QStringLiteral("强提醒功能暂未开放")); };
            break;
        }
        RowButton *button = noticeListRow(row, this, tap);
        button->setObjectName(QStringLiteral("noticeRow%1").arg(index++));
        button->setAccessibleName(row.title);
        m_rows->addWidget(button);
    }
}

void NoticeListWidget::confirmCustom(qint64 minutes)
{
    // The selection changes before the recent list is written; nothing here waits for the store.
    m_state.confirmCustom(minutes);
    report();
}

void NoticeListWidget::openCustom()
{
    auto *box = new QWidget;
    box->setFixedHeight(200);
    box->setMinimumWidth(300);
    auto *column = new QVBoxLayout(box);
    // Shared by the wheel's callback and the confirmation, both of which outlive this method. It
    // starts at the wheel's own 15, so confirming an untouched wheel yields 15 minutes.
    auto chosen = std::make_shared<int>(15);
    auto *wheel = new TimeWheelChooser(15, m_state.type(), [chosen](int minutes) { *chosen = minutes; }, box);
    column->addWidget(wheel, 0, Qt::AlignCenter);
    // The list can be gone before the sheet is answered; the pointer is then null and the
    // confirmation is dropped.
    QPointer<NoticeListWidget> self(this);
    CustomSheetOptions options;
    options.title = QStringLiteral("自定义提醒");
    options.onNegative = [] {};
    options.onPositive = [self, chosen] {
        if (self) {
            self->confirmCustom(*chosen);
        }
    };
    BottomSheetUtil::showCustomBottomSheet(this, box, std::move(options));
}

} // namespace tarnwick
