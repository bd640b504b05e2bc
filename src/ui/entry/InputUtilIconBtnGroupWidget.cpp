/*
 * Runs the row of controls that set the date, assignee, priority, pin, tags and category of the
 * entry being typed. Presses mostly write to the shared pending entry, while the tag and
 * phrase-dismiss presses go to the title's controller. Change signals connected in the constructor
 * lead to follow(), which redraws the whole row from current state. follow() also starts a live
 * query for the chosen category's record and a lookup of its root category, and their answers run
 * follow() again. The root decides whether the entry can be assigned, so it is emptied as soon as
 * the category changes.
 */
#include "ui/entry/InputUtilIconBtnGroupWidget.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/categories/ActiveCategoryMemberCountStream.h"
#include "core/categories/CategoryService.h"
#include "core/categories/CategoryTreeState.h"
#include "core/db/CategoryDao.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/timeparse/LinearTimeNLPUtil.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/entry/MyTextEditingController.h"
#include "ui/entry/TimeSettingWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/AnchorWidget.h"
#include "ui/toolkit/AssignedToChip.h"
#include "ui/toolkit/AssignedToSelectBottomSheet.h"
#include "ui/toolkit/CategorySelectWidget.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/ToolTipUtil.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/TreeWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Levels other than 2 and 1 get the low colour, the same split as priorityText(), so a row's flag
// and its words agree.
QColor levelColour(qint64 level)
{
    switch (level) {
    case 2:
        return TT::color(ToolkitTheme::extra().priorityHigh);
    case 1:
        return TT::color(ToolkitTheme::extra().priorityMedium);
    default:
        return TT::color(ToolkitTheme::extra().priorityLow);
    }
}

// A button that holds other views (the date chip, the category button).
class ChipButton : public QAbstractButton
{
public:
    // Child labels and icons draw the content, so this class only supplies size, cursor and hover
    // tint. Without a layout it falls back to 36 by 36, the size of the plain icon buttons.
    explicit ChipButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(36, 36); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(36, 36); }

protected:
    // QAbstractButton leaves paintEvent() pure virtual, so an override is required even though
    // nothing is drawn unless the pointer is over the button.
    void paintEvent(QPaintEvent *) override
    {
        if (underMouse()) {
            QPainter painter(this);
            HarmonyRectangleBorder(8).paint(painter, QRectF(rect()), TT::color(TT::scheme().onSurface, 0.06));
        }
    }
    // The tint depends on underMouse(), so both entering and leaving must ask for a repaint;
    // otherwise it would appear late or linger.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

// The three priority rows of the pop-up.
QWidget *priorityList(std::function<void(qint64)> choose)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("priorityList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    // Highest level first, so the rows read 2, 1, 0 from top to bottom. The level is also part of
    // the object name, for example priority2.
    for (qint64 level : { 2, 1, 0 }) {
        auto *row = new QToolButton(list);
        row->setObjectName(QStringLiteral("priority%1").arg(level));
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setAutoRaise(true);
        row->setIcon(IconUtil::icon(QStringLiteral("flag"), levelColour(level), 18));
        row->setText(InputUtilIconBtnGroupWidget::priorityText(level));
        row->setFont(TT::font(TT::data().bodyMedium));
        row->setMinimumSize(140, 40);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setCursor(Qt::PointingHandCursor);
        // Each row keeps its own copy of the callback and level, since both the parameter and the
        // loop variable are gone when a click arrives. With the list as context object, the
        // connection ends when the list is destroyed.
        QObject::connect(row, &QToolButton::clicked, list, [choose, level] { choose(level); });
        column->addWidget(row);
    }
    return list;
}

// Hands `apply` the root of the category, or none when it could not be read.
QCoro::Task<void> findRoot(
    QPointer<QObject> owner, QString categoryId, std::function<void(const std::optional<QString> &)> apply)
{
    // Stays empty when the read throws, which is how the caller tells a failed lookup from a found
    // root.
    std::optional<QString> root;
    try {
        root = co_await CategoryDao::instance().getRootCategoryIndexId(categoryId);
    } catch (const std::exception &e) {
        LogUtil::w(
            QStringLiteral("finding the entry's root category failed: ") + QString::fromUtf8(e.what()));
    }
    // The widget may have been destroyed while the coroutine was suspended. The parameters are
    // taken by value for the same reason: they must outlive the call that started the lookup.
    if (owner) {
        apply(root);
    }
}
} // namespace

InputUtilIconBtnWidget::InputUtilIconBtnWidget(QString label, QWidget *parent)
    : QAbstractButton(parent)
{
    // The button paints no text, so the label reaches the user only as a tooltip and reaches
    // assistive tools as the accessible name.
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(36, 36);
}

void InputUtilIconBtnWidget::setIcon(const QString &name, const QColor &colour)
{
    // follow() sets the icons again on each state change, so an unchanged name and colour must not
    // cost a repaint.
    if (m_icon != name || m_colour != colour) {
        m_icon = name;
        m_colour = colour;
        update();
    }
}

void InputUtilIconBtnWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        HarmonyCircleBorder().paint(painter, QRectF(rect()), TT::color(TT::scheme().onSurface, 0.06));
    }
    const QPixmap icon = IconUtil::pixmap(m_icon, m_colour, 20, devicePixelRatioF());
    // Centres the icon: in a 36 wide button it starts at (36 - 20) / 2 = 8. The target rectangle
    // keeps the drawn size at 20 logical units, whatever pixel size the pixmap has on a dense
    // screen.
    painter.drawPixmap(QRect((width() - 20) / 2, (height() - 20) / 2, 20, 20), icon);
}

// Controls are added from left to right in the order they appear. Object names are set before
// appearing() is called because that method derives the box's name from them.
InputUtilIconBtnGroupWidget::InputUtilIconBtnGroupWidget(MyTextEditingController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("entryToolbar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(8);

    // Date: the icon alone, or the chip.
    m_dateHost = new QWidget(this);
    m_dateHost->setObjectName(QStringLiteral("dateControl"));
    auto *dateRow = new QHBoxLayout(m_dateHost);
    dateRow->setContentsMargins(0, 0, 0, 0);
    m_dateIcon = new InputUtilIconBtnWidget(QStringLiteral("日期"), m_dateHost);
    m_dateIcon->setObjectName(QStringLiteral("dateIcon"));
    dateRow->addWidget(m_dateIcon);
    m_dateChip = new ChipButton(m_dateHost);
    m_dateChip->setObjectName(QStringLiteral("dateChip"));
    auto *chipRow = new QHBoxLayout(m_dateChip);
    chipRow->setContentsMargins(6, 2, 4, 2);
    chipRow->setSpacing(4);
    m_dateIconLabel = new QLabel(m_dateChip);
    chipRow->addWidget(m_dateIconLabel);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    m_dateLine1 = new QLabel(m_dateChip);
    m_dateLine1->setObjectName(QStringLiteral("dateLine1"));
    m_dateLine1->setTextFormat(Qt::PlainText);
    m_dateLine2 = new QLabel(m_dateChip);
    m_dateLine2->setObjectName(QStringLiteral("dateLine2"));
    m_dateLine2->setTextFormat(Qt::PlainText);
    lines->addWidget(m_dateLine1);
    lines->addWidget(m_dateLine2);
    chipRow->addLayout(lines);
    auto *dismiss = new QToolButton(m_dateChip);
    dismiss->setObjectName(QStringLiteral("dismissPhrase"));
    dismiss->setAutoRaise(true);
    dismiss->setToolTip(QStringLiteral("不识别此时间"));
    dismiss->setFixedSize(20, 20);
    dismiss->setCursor(Qt::PointingHandCursor);
    m_dismiss = dismiss;
    chipRow->addWidget(m_dismiss);
    dateRow->addWidget(m_dateChip);
    row->addWidget(m_dateBox = appearing(m_dateHost), 0, Qt::AlignVCenter);
    // The plain icon and the chip lead to the same action, as follow() shows just one of them
    // depending on whether a date is set. The dismiss button inside the chip takes its own clicks,
    // so pressing it does not also open the date sheet.
    connect(m_dateIcon, &QAbstractButton::clicked, this, [this] { editDateTime(); });
    connect(m_dateChip, &QAbstractButton::clicked, this, [this] { editDateTime(); });
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] { dismissRecognisedPhrase(); });

    // Assignee.
    m_assignee = new ChipButton(this);
    m_assignee->setObjectName(QStringLiteral("assigneeControl"));
    m_assignee->setToolTip(QStringLiteral("指派"));
    auto *assigneeRow = new QHBoxLayout(m_assignee);
    assigneeRow->setContentsMargins(0, 0, 0, 0);
    m_assigneeIcon = new InputUtilIconBtnWidget(QStringLiteral("指派"), m_assignee);
    // The inner icon is itself a button and would swallow the click. Letting mouse events pass
    // through it, and through the chip below, makes the surrounding button the one place that
    // reports a press.
    m_assigneeIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_assigneeChip = new AssignedToChip(QString(), 0, AssignedToChipSize::large, false, m_assignee);
    m_assigneeChip->setAttribute(Qt::WA_TransparentForMouseEvents);
    assigneeRow->addWidget(m_assigneeIcon);
    assigneeRow->addWidget(m_assigneeChip);
    row->addWidget(m_assigneeBox = appearing(m_assignee), 0, Qt::AlignVCenter);
    // m_assignee is declared as a plain QWidget, so the cast is needed to reach clicked(). It
    // holds because the object created above is a ChipButton.
    connect(static_cast<QAbstractButton *>(m_assignee), &QAbstractButton::clicked, this, [this] { pressAssignee(); });

    // Priority, with its pop-up above it.
    m_priority = new InputUtilIconBtnWidget(QStringLiteral("优先级"));
    m_priority->setObjectName(QStringLiteral("priorityButton"));
    m_priorityPopup = new AnchorController(this);
    AnchorOptions priorityOptions;
    priorityOptions.targetAnchor = { 0.5, 0 };
    priorityOptions.followerAnchor = { 0.5, 1 };
    priorityOptions.position = AnchorPosition::topCenter;
    priorityOptions.offset = QPointF(8, 0);
    priorityOptions.animationMs = 300;
    // The pop-up callbacks hold this guarded pointer instead of this, so a choice that arrives
    // after the toolbar is destroyed is ignored.
    QPointer<InputUtilIconBtnGroupWidget> self(this);
    auto *priorityAnchor = new AnchorWidget(
        m_priority, [self] { return priorityList([self](qint64 level) { if (self) { self->choosePriority(level); } }); },
        m_priorityPopup, priorityOptions, this);
    row->addWidget(m_priorityBox = appearing(priorityAnchor), 0, Qt::AlignVCenter);
    connect(m_priority, &QAbstractButton::clicked, this, [this] { openPriorityPopup(); });

    m_pin = new InputUtilIconBtnWidget(QStringLiteral("置顶"), this);
    m_pin->setObjectName(QStringLiteral("pinButton"));
    row->addWidget(m_pinBox = appearing(m_pin), 0, Qt::AlignVCenter);
    connect(m_pin, &QAbstractButton::clicked, this, [this] { togglePin(); });

    m_tag = new InputUtilIconBtnWidget(QStringLiteral("标签"), this);
    m_tag->setObjectName(QStringLiteral("tagButton"));
    row->addWidget(m_tagBox = appearing(m_tag), 0, Qt::AlignVCenter);
    connect(m_tag, &QAbstractButton::clicked, this, [this] { pressTag(); });

    // Category: takes the rest of the row, its button at the right end.
    m_categoryHost = new QWidget(this);
    auto *categoryRow = new QHBoxLayout(m_categoryHost);
    categoryRow->setContentsMargins(0, 0, 8, 0);
    categoryRow->addStretch(1);
    m_category = new ChipButton(nullptr);
    m_category->setObjectName(QStringLiteral("categoryButton"));
    auto *catRow = new QHBoxLayout(m_category);
    catRow->setContentsMargins(8, 4, 4, 4);
    catRow->setSpacing(2);
    m_categoryLabel = new QLabel(m_category);
    // Titles are shown literally; with automatic format detection, a title containing tags could
    // be rendered as rich text.
    m_categoryLabel->setTextFormat(Qt::PlainText);
    m_categoryLabel->setMaximumWidth(160);
    m_categoryArrow = new QLabel(m_category);
    catRow->addWidget(m_categoryLabel);
    catRow->addWidget(m_categoryArrow);
    m_categoryPopup = new AnchorController(this);
    AnchorOptions categoryOptions;
    categoryOptions.targetAnchor = { 1, 0 };
    categoryOptions.followerAnchor = { 1, 1 };
    // The card reaches left from the button's right edge: the room above the button limits its
    // height, the window its width (not the room right of the button, little in a dialog).
    categoryOptions.position = AnchorPosition::topCenter;
    categoryOptions.padding = QMargins(8, 8, 8, 0);
    categoryOptions.animationMs = 300;
    auto *categoryAnchor = new AnchorWidget(
        m_category,
        [self]() -> QWidget * {
            // Read when the picker is built, not when the toolbar is, so the picker starts from
            // the category selected at that moment.
            std::optional<CategoryEntity> chosen = self ? self->m_category_ : std::nullopt;
            auto *picker = new CategorySelectWidget(true, false, chosen, [self](const std::optional<CategoryEntity> &c) {
                if (self) {
                    self->chooseCategory(c);
                }
            });
            picker->setObjectName(QStringLiteral("entryCategoryPicker"));
            picker->setMinimumSize(260, 320);
            return picker;
        },
        m_categoryPopup, categoryOptions, m_categoryHost);
    categoryRow->addWidget(categoryAnchor);
    // Keeps the hidden category area's space in the layout. It is the one stretching item of the
    // row, so without this the remaining controls would spread out when showCategory is off.
    // sizePolicy() returns a copy, hence the write back.
    QSizePolicy keep = m_categoryHost->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_categoryHost->setSizePolicy(keep);
    row->addWidget(m_categoryHost, 1);
    connect(m_category, &QAbstractButton::clicked, this, [this] { openCategoryPopup(); });

    auto &c = globalProviderContainer();
    // Five sources lead to the same full redraw: the pending entry, the close-button switch, the
    // member counts, the category tree and the theme. No handler updates a single control on its
    // own, so they cannot disagree about the state.
    connect(&c.read(inputtingCoreDataProvider), &NotifierBase::changed, this, [this] { follow(); });
    connect(&c.read(showInputDateTimeCloseButtonProvider), &NotifierBase::changed, this, [this] { follow(); });
    connect(&c.read(activeCategoryMemberCountByRootIdProvider), &StreamStateBase::changed, this, [this] { follow(); });
    connect(&c.read(categoryNodeListWithRootStreamProvider), &StreamStateBase::changed, this, [this] { follow(); });
    TT::follow(this, [this] { follow(); });
}

// Defined here and not in the header because m_categoryQuery is a unique_ptr to LiveQuery, which
// the header only forward-declares; destroying it needs the complete type.
InputUtilIconBtnGroupWidget::~InputUtilIconBtnGroupWidget() = default;

// Wraps a control in the box that follow() shows or hides. The control's name is read once, here,
// so pinButton gives pinButtonBox.
MyAnimatedVisibility *InputUtilIconBtnGroupWidget::appearing(QWidget *control)
{
    auto *box = new MyAnimatedVisibility(control, true, kAppearMs, this);
    box->setObjectName(control->objectName() + QStringLiteral("Box"));
    return box;
}

// Flags change visibility only: a hidden control's value stays in the pending entry.
void InputUtilIconBtnGroupWidget::setFlags(Flags flags)
{
    m_flags = flags;
    follow();
}

// Only whether the list is empty matters to the toolbar: it picks the tag icon's colour.
void InputUtilIconBtnGroupWidget::setTagNames(const QStringList &names)
{
    m_tagNames = names;
    follow();
}

QString InputUtilIconBtnGroupWidget::priorityText(qint64 level)
{
    switch (level) {
    case 2:
        return QStringLiteral("非常重要");
    case 1:
        return QStringLiteral("重要");
    default:
        return QStringLiteral("不重要");
    }
}

// The order of the cases is the rule, as several can hold at once. A period from 09:30 to 11:00 on
// one day is case 0, even if that day also has a relative hint. A period over two days is case 1.
// A single entry at 09:30 on a day with a relative hint is case 2, so its time is not shown; on
// another day it is case 3.
DateChipText InputUtilIconBtnGroupWidget::dateChipText(const Todo &t)
{
    DateChipText out;
    out.expired = MyTimeUtil::isDateExpired(
        t.dateYear, t.dateMonth, t.dateDay, t.dateYear2, t.dateMonth2, t.dateDay2, t.isPeriod == 1);
    const bool sameDay = t.dateYear == t.dateYear2 && t.dateMonth == t.dateMonth2 && t.dateDay == t.dateDay2;
    const bool relative = MyTimeUtil::showRelativeDays(t.dateYear, t.dateMonth, t.dateDay);
    out.line1 = MyTimeUtil::dateStrInInputtingWidget(t.dateYear, t.dateMonth, t.dateDay);
    if (t.isPeriod == 1 && sameDay && t.isAllDay != 1) {
        out.kind = 0;
        out.line2 = MyTimeUtil::timeHHMM(t.timeHour, t.timeMinute) + QStringLiteral("—")
            + MyTimeUtil::timeHHMM(t.timeHour2, t.timeMinute2);
    } else if (t.isPeriod == 1 && !sameDay) {
        out.kind = 1;
        out.line2 = MyTimeUtil::dateStrInInputtingWidget(t.dateYear2, t.dateMonth2, t.dateDay2);
    } else if ((t.isPeriod == 1 && relative) || (t.isPeriod != 1 && relative)) {
        out.kind = 2;
        out.line2 = MyTimeUtil::relativeDays(t.dateYear, t.dateMonth, t.dateDay);
    } else if (t.isPeriod != 1 && t.timeHour != -1) {
        // An hour of -1 stands for no time set. Such entries, and a single-day all-day period
        // without a relative hint, end in case 4 with an empty second line, which follow() hides.
        out.kind = 3;
        out.line2 = MyTimeUtil::timeHHMM(t.timeHour, t.timeMinute);
    } else {
        out.kind = 4;
    }
    return out;
}

bool InputUtilIconBtnGroupWidget::isShared() const
{
    // The root is empty for an entry without a category and also while a lookup runs, so both
    // count as not shared. Counts that have not arrived yet, or that have no entry for this root,
    // give false too.
    if (m_rootId.isEmpty()) {
        return false;
    }
    const auto &counts = globalProviderContainer().read(activeCategoryMemberCountByRootIdProvider).value();
    return counts && counts->value(m_rootId) > 0;
}

// Returns what the label shows, which may be a shortened title or the category tree's error
// message, not the stored title.
QString InputUtilIconBtnGroupWidget::categoryText() const
{
    return m_categoryLabel->text();
}

bool InputUtilIconBtnGroupWidget::isCategoryPopupOpen() const
{
    return m_categoryPopup->isOpen();
}

bool InputUtilIconBtnGroupWidget::isPriorityPopupOpen() const
{
    return m_priorityPopup->isOpen();
}

// Keeps one live query on the pending entry's category. It runs at the start of each follow(), so
// it must do nothing while the id is unchanged; otherwise each answer, which calls follow(), would
// start another query.
void InputUtilIconBtnGroupWidget::followCategory()
{
    const QString id = inputtingCoreData().value().categoryIndexId;
    if (id == m_watchedCategoryId && (m_categoryQuery || id.isEmpty())) {
        return;
    }
    m_watchedCategoryId = id;
    // The old query and record go first, so the row never pairs the new id with the previous
    // category's title or colour.
    m_categoryQuery.reset();
    m_category_.reset();
    if (!id.isEmpty()) {
        // Stored before listen() is called, so an answer delivered straight away finds
        // m_categoryQuery set and the nested follow() does not open a second query.
        m_categoryQuery = CategoryService::instance().watchCategory(id);
        m_categoryQuery->listen(
            this,
            [this](const std::optional<CategoryEntity> &category) {
                m_category_ = category;
                follow();
            },
            [](const QString &error) { LogUtil::w(QStringLiteral("watching the entry's category failed: ") + error); });
    }
}

// Starts finding the root for a new category and settles whether the assignee survives the move.
// The id is stored first, so a follow() that runs during this method sees no change and does not
// start the same lookup again.
void InputUtilIconBtnGroupWidget::lookUpRoot(const QString &effectiveId)
{
    m_effectiveId = effectiveId;
    // Numbers the lookups so that answers can be matched. If lookup 4 is still running when 5
    // starts, the answer to 4 finds m_lookup at 5 and is dropped.
    const quint64 lookup = ++m_lookup;
    // The root found for the previous category says nothing about this one: until the answer
    // comes there is none, so the assignee picker cannot list another list's members.
    m_rootId.clear();
    m_rootPending = !effectiveId.isEmpty();
    // Without a category there is no root to wait for, so the result is settled at once. An
    // assignee who came from a known root is cleared; when the remembered root is empty too,
    // nothing was left behind and the assignee stays.
    if (effectiveId.isEmpty()) {
        m_assigneeAfterLookup = false;
        if (m_assigneeRoot) {
            const QString was = *m_assigneeRoot;
            m_assigneeRoot.reset();
            if (!was.isEmpty() && inputtingCoreData().value().assignedToUserId > 0) {
                inputtingCoreData().setAssignedToUserId(0);
            }
        }
        return;
    }
    QPointer<InputUtilIconBtnGroupWidget> self(this);
    findRoot(QPointer<QObject>(this), effectiveId, [self, lookup](const std::optional<QString> &found) {
        // Lookups are not cancelled: only the answer for the latest category counts, so a slow
        // answer for an earlier one cannot show another list's members.
        if (!self || lookup != self->m_lookup) {
            return;
        }
        // Cleared before pressAssignee() can run below; while it is set, that method only notes
        // the press and returns.
        self->m_rootPending = false;
        if (!found) {
            // Unknown: no members to offer, and a press waiting for them is dropped.
            self->m_assigneeAfterLookup = false;
            self->follow();
            return;
        }
        const QString root = *found;
        self->m_rootId = root;
        if (self->m_assigneeRoot) {
            const QString was = *self->m_assigneeRoot;
            // Reset before the entry is written, because the write can lead back into follow() and
            // the check must happen just once. With an assignee from root A, a move to another
            // category under A keeps them, while a move under root B sets the assignee to 0.
            self->m_assigneeRoot.reset();
            // The assignee is a member of the list the entry left; in another list (shared or
            // not) that choice no longer holds.
            if (was != root && inputtingCoreData().value().assignedToUserId > 0) {
                inputtingCoreData().setAssignedToUserId(0);
            }
        }
        self->follow();
        // A press on the assignee button while the root was looked up is answered now, with
        // the members of this list.
        if (self && std::exchange(self->m_assigneeAfterLookup, false)) {
            self->pressAssignee();
        }
    });
}

// Brings the whole row in line with the pending entry, category record, root, flags and theme. It
// may be called at any time and repeatedly, so its steps start work only when an id has changed.
// The category comes first because the root lookup depends on it.
void InputUtilIconBtnGroupWidget::follow()
{
    followCategory();
    const Todo t = inputtingCoreData().value();
    // Uses the entry's own id until the category record arrives. When the record carries the same
    // id, its arrival changes nothing here and no second lookup starts.
    const QString effective = m_category_ ? m_category_->categoryIndexId : t.categoryIndexId;
    if (effective != m_effectiveId || (m_lookup == 0 && !effective.isEmpty())) {
        lookUpRoot(effective);
    }
    const ExtraColors &x = ToolkitTheme::extra();
    const QColor neutral = TT::color(x.idle);

    // The controls come and go with an animation once the toolbar shows; before, they are just
    // there or not.
    const bool animate = isVisible();

    // Date.
    m_dateBox->setShown(m_flags.showDate, animate);
    // A year of 0 means the entry has no date; the icon then replaces the chip.
    const bool hasDate = t.dateYear != 0;
    m_dateIcon->setVisible(!hasDate);
    m_dateIcon->setIcon(QStringLiteral("date"), neutral);
    m_dateChip->setVisible(hasDate);
    if (hasDate) {
        const DateChipText text = dateChipText(t);
        const QColor colour = TT::color(text.expired ? x.dateExpired : x.date);
        m_dateIconLabel->setPixmap(IconUtil::pixmap(QStringLiteral("date"), colour, 18, devicePixelRatioF()));
        m_dateLine1->setText(text.line1);
        m_dateLine2->setText(text.line2);
        m_dateLine2->setVisible(!text.line2.isEmpty());
        QFont f1 = TT::font(TT::data().labelLarge);
        QFont f2 = f1;
        f2.setPixelSize(10);
        m_dateLine1->setFont(f1);
        m_dateLine2->setFont(f2);
        TT::setTextColor(m_dateLine1, colour);
        TT::setTextColor(m_dateLine2, colour);
        // The cast relies on the constructor having stored a QToolButton in m_dismiss.
        static_cast<QToolButton *>(m_dismiss)->setIcon(IconUtil::icon(QStringLiteral("close"), colour, 14));
    }
    m_dismiss->setVisible(hasDate && globalProviderContainer().read(showInputDateTimeCloseButtonProvider).value());

    // Assignee.
    const bool shared = isShared();
    // An entry that already has an assignee keeps the control even when its list is not shared or
    // the root is still unknown, so the assignment does not vanish from view.
    m_assigneeBox->setShown(m_flags.showAssignee && (shared || t.assignedToUserId > 0), animate);
    // The chip needs the root category as well as the user, so the plain icon stands in while the
    // root is being looked up.
    const bool chip = t.assignedToUserId > 0 && !m_rootId.isEmpty();
    m_assigneeChip->setVisible(chip);
    m_assigneeIcon->setVisible(!chip);
    m_assigneeIcon->setIcon(QStringLiteral("assignee"), neutral);
    if (chip) {
        m_assigneeChip->setRootCategoryId(m_rootId);
        m_assigneeChip->setUserId(t.assignedToUserId);
    }

    m_priorityBox->setShown(m_flags.showPriority, animate);
    // Clamped first because levelColour() treats unknown levels as low: a level of 5 is drawn as
    // 2, the high colour, and -1 as 0.
    m_priority->setIcon(QStringLiteral("flag"), levelColour(std::clamp<qint64>(t.importantLevel, 0, 2)));
    m_pinBox->setShown(m_flags.showPin, animate);
    m_pin->setIcon(t.top == 1 ? QStringLiteral("pin_on") : QStringLiteral("pin"), t.top == 1 ? TT::color(x.pin) : neutral);
    m_tagBox->setShown(m_flags.showTags, animate);
    m_tag->setIcon(QStringLiteral("hashtag"), m_tagNames.isEmpty() ? neutral : TT::color(x.timeHighlight));

    // Category.
    m_categoryHost->setVisible(m_flags.showCategory);
    const auto &tree = globalProviderContainer().read(categoryNodeListWithRootStreamProvider);
    // A tree error takes the place of the title and hides the arrow. Without an error, the button
    // stays hidden until the tree has delivered its first value.
    if (!tree.error().isEmpty()) {
        m_category->setVisible(true);
        m_categoryLabel->setText(tree.error());
        TT::setTextColor(m_categoryLabel, TT::color(TT::scheme().error));
        m_categoryArrow->hide();
    } else {
        m_category->setVisible(tree.value().has_value());
        const QColor colour = TT::inkFor(ColorUtil::fromCategory(m_category_));
        // The default title covers both an entry without a category and one whose record has not
        // arrived yet.
        const QString title = m_category_ ? m_category_->title : QStringLiteral("收集箱");
        m_categoryLabel->setText(
            m_categoryLabel->fontMetrics().elidedText(title, Qt::ElideRight, m_categoryLabel->maximumWidth()));
        // The label may be cut off at its maximum width, so the tooltip carries the full title.
        ToolTipUtil::setPlainToolTip(m_categoryLabel, title);
        m_categoryLabel->setFont(TT::font(TT::data().bodyMedium));
        TT::setTextColor(m_categoryLabel, colour);
        m_categoryArrow->show();
        m_categoryArrow->setPixmap(IconUtil::pixmap(QStringLiteral("down"), colour, 16, devicePixelRatioF()));
    }
}

void InputUtilIconBtnGroupWidget::editDateTime()
{
    // A snapshot: the sheet edits it, and the result is built on it, not on the entry as it stands
    // when the sheet is confirmed. The scheduling fields below are designated initialisers, so a
    // new one must be placed in the order in which the struct declares it.
    const Todo given = inputtingCoreData().value();
    TimeSettingWidget::showSheet(
        this, given,
        [given](const Todo &r) {
            // Only the scheduling fields come from the sheet; everything else, the occurrence
            // counter and the strong reminder included, stays as the sheet was given it.
            inputtingCoreData().setNewCoreDataManual(given.copyWith({ .todoNoticeList = r.todoNoticeList,
                .dateYear = r.dateYear,
                .dateMonth = r.dateMonth,
                .dateDay = r.dateDay,
                .timeHour = r.timeHour,
                .timeMinute = r.timeMinute,
                .dateYear2 = r.dateYear2,
                .dateMonth2 = r.dateMonth2,
                .dateDay2 = r.dateDay2,
                .timeHour2 = r.timeHour2,
                .timeMinute2 = r.timeMinute2,
                .repeatMode = r.repeatMode,
                .lunarMode = r.lunarMode,
                .endMode = r.endMode,
                .endCount = r.endCount,
                .endDateYear = r.endDateYear,
                .endDateMonth = r.endDateMonth,
                .endDateDay = r.endDateDay,
                .festivalMode = r.festivalMode,
                .workMode = r.workMode,
                .selectedWeeks = r.selectedWeeks,
                .selectedMonths = r.selectedMonths,
                .selectedYearsMonth = r.selectedYearsMonth,
                .selectedYearsDay = r.selectedYearsDay,
                .selectedYearsMonthLunar = r.selectedYearsMonthLunar,
                .selectedYearsDayLunar = r.selectedYearsDayLunar,
                .isAllDay = r.isAllDay,
                .isPeriod = r.isPeriod,
                .repeatPeriod = r.repeatPeriod,
                .isJumpWeekends = r.isJumpWeekends,
                .timeZoneMode = r.timeZoneMode,
                .timeZone = r.timeZone }));
            // Comes after the write, so the refresh works with the new date; clearing the date
            // below keeps the same order.
            inputtingCoreData().triggerTitleControllerRefresh();
        },
        [] {
            inputtingCoreData().clearDateAndTimeAndNotice();
            inputtingCoreData().triggerTitleControllerRefresh();
        },
        &inputtingCoreData());
}

// Adds the first phrase in the parser's result to the blacklist, then refreshes the title's
// controller. One press handles one phrase: with two recognised phrases in the title, the second
// is left for another press.
void InputUtilIconBtnGroupWidget::dismissRecognisedPhrase()
{
    if (!m_controller) {
        return;
    }
    const QList<TimeExpression> found = LinearTimeNLPUtil::parseWithPositions(m_controller->text());
    if (!found.isEmpty()) {
        LinearTimeNLPUtil::addToBlacklist(found.first().text);
    }
    m_controller->refresh();
}

void InputUtilIconBtnGroupWidget::pressAssignee()
{
    // Must be checked first: m_rootId is empty during a lookup, so isShared() would report a
    // shared list as not shared and show the wrong warning. The press is answered when the lookup
    // ends.
    if (m_rootPending) {
        m_assigneeAfterLookup = true;
        return;
    }
    const Todo t = inputtingCoreData().value();
    const qint64 me = SpUtil::getInt(QStringLiteral("userId"), -1);
    // Owner ids below 1 count as no owner and pass. With owner 7, only user 7 may go on; when no
    // user id is stored, the fallback of -1 matches no owner and the press is refused.
    if (t.ownerId >= 1 && t.ownerId != me) {
        ToastUtil::showWarning(QStringLiteral("仅创建者可修改指派"));
        return;
    }
    if (!isShared()) {
        ToastUtil::showWarning(QStringLiteral("仅共享清单支持指派"));
        return;
    }
    // The callback captures nothing and writes straight to the pending entry, so it does not
    // depend on the toolbar still existing.
    showAssignedToSelectBottomSheet(
        this, t.assignedToUserId, [](qint64 userId) { inputtingCoreData().setAssignedToUserId(userId); }, m_rootId);
}

void InputUtilIconBtnGroupWidget::openPriorityPopup()
{
    m_priorityPopup->show();
}

void InputUtilIconBtnGroupWidget::choosePriority(qint64 level)
{
    inputtingCoreData().setNewCoreData(inputtingCoreData().value().copyWith({ .importantLevel = level }));
    m_priorityPopup->hide();
}

void InputUtilIconBtnGroupWidget::togglePin()
{
    const Todo t = inputtingCoreData().value();
    // Only 0 turns into 1; other values go back to 0.
    inputtingCoreData().setNewCoreData(t.copyWith({ .top = t.top == 0 ? 1 : 0 }));
}

// Adds a # at the end of the title, wherever the caret was, and separates it from the text before
// it. "Buy milk" first becomes 9 characters with the space, then "Buy milk #" with 10; an empty
// title, or one that ends in white space, gets the # alone.
void InputUtilIconBtnGroupWidget::pressTag()
{
    if (!m_controller || !m_controller->field()) {
        return;
    }
    m_controller->field()->setFocus(Qt::OtherFocusReason);
    QString text = m_controller->text();
    if (!text.isEmpty() && !text.back().isSpace()) {
        text += u' ';
        m_controller->setValue(text, static_cast<int>(text.size()));
    }
    text += u'#';
    m_controller->setValue(text, static_cast<int>(text.size()));
}

void InputUtilIconBtnGroupWidget::openCategoryPopup()
{
    m_categoryPopup->show();
}

void InputUtilIconBtnGroupWidget::chooseCategory(const std::optional<CategoryEntity> &category)
{
    m_categoryPopup->hide();
    // Choosing no category is stored as an empty id.
    const QString id = category ? category->categoryIndexId : QString();
    const Todo t = inputtingCoreData().value();
    if (t.assignedToUserId > 0 && id != t.categoryIndexId) {
        // Must happen before the write below: the entry's change runs follow(), and lookUpRoot()
        // empties m_rootId. Choosing the same category again is left out because no lookup would
        // follow to use the remembered root.
        m_assigneeRoot = m_rootId;
    }
    inputtingCoreData().setNewCoreData(t.copyWith({ .categoryIndexId = id }));
}

} // namespace tarnwick
