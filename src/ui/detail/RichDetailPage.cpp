/*
 * Builds one detail page that shows either a task or a note and keeps it in step with the item
 * currently selected in the app. A change of the current id re-aims m_watch. When the watch
 * reports, render() lets the frame decide whether there is an item to show, then passes it to the
 * title and text editor, the bottom bar, the category chip and, for tasks, renderHeader(). The
 * task-only widgets are built just when m_task is set, so code shared with notes must test them
 * for null or stay behind m_task. User actions act on m_item and do nothing while it is empty; the
 * database lookups and completion run as coroutines that check the page still exists before
 * touching it.
 */
#include "ui/detail/RichDetailPage.h"

#include "ui/detail/TodoHistoryListView.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/categories/ActiveCategoryMemberCountStream.h"
#include "core/db/CategoryDao.h"
#include "core/detail/DetailState.h"
#include "core/detail/StoredItemEdits.h"
#include "core/entry/InputModeNotifier.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/MediaUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/DetailAssigneeChip.h"
#include "ui/detail/DetailBottomWidgets.h"
#include "ui/detail/DetailEditorState.h"
#include "ui/detail/DetailImageActions.h"
#include "ui/detail/DetailItemWatch.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/detail/DetailPageFrame.h"
#include "ui/detail/DetailSheets.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/RichTextFormatting.h"
#include "ui/detail/SubTaskSection.h"
#include "ui/entry/TagWrapLayout.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/AnchorWidget.h"
#include "ui/toolkit/AssignedToSelectBottomSheet.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Levels outside 0 to 2 are pulled to the nearest end, so 5 gets the high colour and -1 the low
// one; importanceLabel() groups them the same way.
QColor levelColor(qint64 level)
{
    const ExtraColors &e = TT::data().extraColors;
    const qint64 clamped = std::clamp<qint64>(level, 0, 2);
    return TT::color(clamped == 2 ? e.priorityHigh : clamped == 1 ? e.priorityMedium : e.priorityLow);
}

// The parameters are taken by value because the coroutine can outlive the caller's statement: a
// reference to the page's item could dangle after the first co_await. `done` runs after a failure
// as well as a success, as long as the page lives, so a caller can rely on it to release a busy
// flag.
QCoro::Task<void> completeThen(QPointer<RichDetailPage> page, TodoWithCategory item, bool complete,
    std::function<void()> done)
{
    try {
        co_await CoreDataService::instance().completeTask(item, complete);
    } catch (const std::exception &e) {
        // The error stops here and is just logged; execution goes on to `done` below.
        LogUtil::e(QStringLiteral("complete failed: ") + QString::fromUtf8(e.what()));
    }
    if (page) {
        done();
    }
}

// The root category of `categoryId` ("" for the inbox); `apply` runs only while `owner` lives.
QCoro::Task<void> findRootCategory(QPointer<QObject> owner, QString categoryId, std::function<void(const QString &)> apply)
{
    QString root;
    // An inbox task has no category to look up, so `apply` gets the empty root without any
    // waiting.
    if (!categoryId.isEmpty()) {
        try {
            root = co_await CategoryDao::instance().getRootCategoryIndexId(categoryId);
        } catch (const std::exception &e) {
            LogUtil::w(QStringLiteral("finding a task's root category failed: ") + QString::fromUtf8(e.what()));
            // After a failed lookup `apply` is not called at all, so the caller can't mistake the
            // failure for the inbox.
            co_return;
        }
    }
    if (owner) {
        apply(root);
    }
}

// Tells whether the root category has a positive count in the live member counts. An empty root
// (the inbox, or a root not yet known), counts that have not arrived and a root missing from them
// all give false.
bool rootIsShared(const QString &rootId)
{
    if (rootId.isEmpty()) {
        return false;
    }
    const auto &counts = globalProviderContainer().read(activeCategoryMemberCountByRootIdProvider).value();
    return counts && counts->value(rootId) > 0;
}

// Opens the assignee picker of the task's shared root, looking the root up when the page has
// not yet; nothing when the root is not shared.
QCoro::Task<void> openAssigneePicker(QPointer<RichDetailPage> page, Todo todo, QString rootId)
{
    // An empty rootId is ambiguous: the task may be in the inbox, or the page's own lookup may not
    // have finished. The task's category id tells them apart, and only the second case needs the
    // query.
    if (rootId.isEmpty() && !todo.categoryIndexId.isEmpty()) {
        try {
            rootId = co_await CategoryDao::instance().getRootCategoryIndexId(todo.categoryIndexId);
        } catch (const std::exception &e) {
            LogUtil::w(QStringLiteral("finding a task's root category failed: ") + QString::fromUtf8(e.what()));
            co_return;
        }
    }
    // The page is tested after the await, since it may have been destroyed in the meantime, and
    // before it is used as the picker's parent.
    if (!page || !rootIsShared(rootId)) {
        co_return;
    }
    // The choice is stored by id, so it goes to the task the picker was opened for even if the
    // page has moved on to another one.
    const QString id = todo.todoIndexId;
    showAssignedToSelectBottomSheet(
        page, todo.assignedToUserId, [id](qint64 userId) { StoredItemEdits::assign(id, userId); }, rootId);
}
} // namespace

// Builds the widgets from top to bottom: app bar, sample banner, scrolling body, bottom bar. The
// signals that fill them are connected at the end. Several lambdas name members that are created
// further down, such as m_parentWatch and m_state; this works because they read the member when
// they run, not when they are made.
RichDetailPage::RichDetailPage(bool task, QWidget *parent)
    : QWidget(parent)
    , m_task(task)
    , m_watch(new DetailItemWatch(this))
    , m_frame(new DetailPageFrame(this, QStringLiteral("点击待办查看详情")))
    , m_title(new DetailTitleEdit(task ? QStringLiteral("添加一条新任务") : QStringLiteral("添加笔记标题")))
    , m_category(nullptr)
    , m_content(new RichTextEdit)
{
    setObjectName(task ? QStringLiteral("TaskDetailPage") : QStringLiteral("NoteDetailPage"));
    QVBoxLayout *column = m_frame->column();
    buildAppBar();

    if (m_task) {
        m_sampleBanner = new QWidget;
        m_sampleBanner->setObjectName(QStringLiteral("sample_banner"));
        auto *bannerLine = new QHBoxLayout(m_sampleBanner);
        bannerLine->setContentsMargins(16, 6, 16, 6);
        // The toasts' error colour: the same in light and dark, so the white label stays readable.
        const auto sampleRed = [] { return TT::color(TT::data().toastColors.error); };
        auto *bannerText = TT::label(
            QStringLiteral("此为示例数据，不会同步到云端，请勿修改，建议删除。"), &ThemeData::bodyMedium, sampleRed);
        auto *bannerGlyph = new QLabel;
        auto *bannerDelete = new QPushButton(QStringLiteral("删除"));
        bannerDelete->setObjectName(QStringLiteral("sample_delete"));
        bannerDelete->setCursor(Qt::PointingHandCursor);
        connect(bannerDelete, &QAbstractButton::clicked, this, [this] {
            if (!m_item) {
                return;
            }
            // A copy, because the dialog's answer comes later, when m_item may hold another item
            // or the page may be gone.
            const Todo todo = m_item->todo;
            SimpleDialogOptions options;
            options.okText = QStringLiteral("删除");
            options.cancelText = QStringLiteral("取消");
            options.isDangerous = true;
            options.subContent = QStringLiteral("此为示例数据，删除后不可恢复。");
            QPointer<RichDetailPage> self(this);
            options.onOk = [self, todo] {
                // The page is left before the deletion starts. Where the window is not large, its
                // route has to be closed too; the close() after it stands outside the test, so it
                // runs even when the page no longer exists.
                if (self && !Responsive::isLarge(self)) {
                    DetailNavigation::closeRoute(self);
                }
                DetailNavigation::close(nullptr);
                DetailSheets::runGated(
                    todo,
                    [todo] {
                        CoreDataService &service = CoreDataService::instance();
                        // An item already in the trash is deleted for good; any other goes through
                        // the ordinary deletion.
                        return DetailSheets::isInTrash(todo) ? service.forceDelete(todo, true, true)
                                                             : service.deleteTodo(todo, true, true, true);
                    },
                    [] { ToastUtil::showSuccess(QStringLiteral("示例数据已删除")); });
            };
            DialogUtil::showSimpleDialog(this, QStringLiteral("确定要删除『") + todo.title + QStringLiteral("』吗？"),
                QStringLiteral("删除示例数据"), options);
        });
        bannerLine->setSpacing(6);
        bannerLine->addWidget(bannerGlyph);
        bannerLine->addWidget(bannerText, 1);
        bannerLine->addWidget(bannerDelete);
        bannerText->setFont(TT::font(TextStyle { 13, 400 }));
        // The colours are worked out inside the callback, so each run picks up the theme data of
        // that moment; values computed outside would be frozen at construction.
        TT::follow(m_sampleBanner, [this, bannerGlyph, sampleRed] {
            const QColor error = sampleRed();
            bannerGlyph->setPixmap(IconUtil::pixmap(QStringLiteral("info"), error, 16, devicePixelRatioF()));
            const auto rgba = [](const QColor &c) {
                return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
            };
            m_sampleBanner->setStyleSheet(
                QStringLiteral("#sample_banner { background: %1; }"
                               "#sample_delete { color: white; font-weight: bold; border: none; border-radius: 11px;"
                               " padding: 3px 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                               " stop:0 %2, stop:1 %3); }")
                    .arg(rgba(TT::color(TT::data().toastColors.error, 0.1)), rgba(error), rgba(error.lighter(125))));
        });
        // Hidden until renderHeader() meets an item whose isSample is 1.
        m_sampleBanner->hide();
        column->addWidget(m_sampleBanner);
    }

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("detail_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(4);

    if (m_task) {
        m_parentRow = new TextButton(QString(), [] { return TT::color(TT::scheme().onSurface, 0.5); }, &ThemeData::titleSmall);
        m_parentRow->setObjectName(QStringLiteral("parent_row"));
        m_parentRow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_parentRow->setPadding(QMargins(16, 6, 16, 2));
        m_parentRow->hide();
        connect(m_parentRow, &QAbstractButton::clicked, this, [this] {
            // Both items are needed: the watched parent shows that there is something to open, and
            // the shown task supplies the id to open.
            if (m_parentWatch->item() && m_item && !m_item->todo.parentIndexId.isEmpty()) {
                DetailNavigation::open(m_item->todo.parentIndexId, 1);
            }
        });
        bodyColumn->addWidget(m_parentRow);
        // The parent is followed live: renamed, moved to the trash or removed elsewhere, the
        // row shows it at once.
        m_parentWatch = new DetailItemWatch(this);
        connect(m_parentWatch, &DetailItemWatch::changed, this, &RichDetailPage::renderParent);
    }

    m_title->setObjectName(QStringLiteral("detail_title"));
    m_title->setFont(TT::font(TT::data().titleLarge));
    auto *titleBox = new QHBoxLayout;
    titleBox->setContentsMargins(16, 8, 16, 0);
    titleBox->addWidget(m_title);
    bodyColumn->addLayout(titleBox);

    m_category = new TextButton(
        QString(), [] { return TT::color(TT::data().paint.accentText); }, &ThemeData::labelLarge);
    m_category->setObjectName(QStringLiteral("category_chip"));
    m_category->setRadius(12);
    connect(m_category, &QAbstractButton::clicked, this, &RichDetailPage::changeCategory);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(m_task ? 8 : 12, 0, 8, 0);
    header->setSpacing(4);
    if (m_task) {
        // The colour is a function of the item rather than a fixed value, so the box takes on the
        // importance of whatever task is shown; with no item it uses level 0.
        m_box = new TextButton(QStringLiteral("☐"), [this] {
            return importanceColor(m_item ? m_item->todo.importantLevel : 0);
        }, &ThemeData::headlineSmall);
        m_box->setObjectName(QStringLiteral("complete_box"));
        m_box->setToolTip(QStringLiteral("完成"));
        connect(m_box, &QAbstractButton::clicked, this, &RichDetailPage::toggleComplete);
        m_date = new TextButton(QString(), [] { return TT::color(TT::scheme().onSurface, 0.5); }, &ThemeData::labelLarge);
        m_date->setObjectName(QStringLiteral("date_chip"));
        m_date->setRadius(12);
        connect(m_date, &QAbstractButton::clicked, this, [this] {
            if (!m_item) {
                return;
            }
            BottomSheetUtil::showSelectTaskDateTime(
                this, [](const Todo &edited) { StoredItemEdits::changeDateTime(edited); }, m_item->todo);
        });
        m_assignee = new DetailAssigneeChip;
        m_assignee->hide();
        connect(m_assignee, &QAbstractButton::clicked, this, &RichDetailPage::assign);
        // Member counts can arrive or change after the task is drawn, so the chip is decided again
        // each time. Without this, a chip hidden for lack of counts would stay hidden until the
        // next render.
        connect(&globalProviderContainer().read(activeCategoryMemberCountByRootIdProvider), &StreamStateBase::changed,
            this, &RichDetailPage::updateAssignee);
        m_importance = new QToolButton;
        m_importance->setObjectName(QStringLiteral("importance_button"));
        m_importance->setToolTip(QStringLiteral("重要程度"));
        m_importance->setAutoRaise(true);
        m_importance->setIconSize(QSize(22, 22));
        m_importance->setCursor(Qt::PointingHandCursor);
        connect(m_importance, &QAbstractButton::clicked, this, [this] {
            if (m_item) {
                m_importancePopup->show();
            }
        });
        m_importancePopup = new AnchorController(this);
        AnchorOptions popup;
        // The levels open beside the button, towards the page.
        popup.targetAnchor = { 0, 0.5 };
        popup.followerAnchor = { 1, 0.5 };
        popup.position = AnchorPosition::leftCenter;
        popup.padding = QMargins(8, 8, 8, 8);
        popup.animationMs = 300;
        QPointer<RichDetailPage> self(this);
        // The list is built by a callback, so its contents come from the item at that moment. The
        // callback must return a widget even when the page is gone, hence the blank one.
        auto *importanceAnchor = new AnchorWidget(
            m_importance, [self]() -> QWidget * { return self ? self->importanceList() : new QWidget; },
            m_importancePopup, popup);
        TT::follow(m_importance, [this] { paintImportance(); });
        m_reminderMark = new QLabel;
        m_reminderMark->setObjectName(QStringLiteral("reminder_mark"));
        m_repeatMark = new QLabel;
        m_repeatMark->setObjectName(QStringLiteral("repeat_mark"));
        // This one callback paints both marks, so m_repeatMark has to be created before it is
        // registered, although only m_reminderMark is followed.
        TT::follow(m_reminderMark, [this] {
            const QColor faint = TT::color(TT::scheme().onSurface, 0.5);
            m_reminderMark->setPixmap(IconUtil::pixmap(QStringLiteral("alarm"), faint, 14, devicePixelRatioF()));
            m_repeatMark->setPixmap(IconUtil::pixmap(QStringLiteral("repeat"), faint, 14, devicePixelRatioF()));
        });
        m_reminderMark->hide();
        m_repeatMark->hide();
        header->addWidget(m_box);
        // The chips wrap onto a second line in a narrow detail column (beside the list on the
        // narrowest wide windows), rather than running out of the column where they were cut.
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("detail_chips"));
        auto *chipFlow = new TagWrapLayout(4, chips);
        chipFlow->addWidget(m_date);
        chipFlow->addWidget(m_reminderMark);
        chipFlow->addWidget(m_repeatMark);
        chipFlow->addWidget(m_assignee);
        chipFlow->addWidget(m_category);
        header->addWidget(chips, 0, Qt::AlignVCenter);
        header->addStretch(1);
        header->addWidget(importanceAnchor);
    } else {
        header->addWidget(m_category);
        header->addStretch(1);
    }
    bodyColumn->addLayout(header);

    m_content->setObjectName(QStringLiteral("detail_content"));
    m_content->setFont(TT::font(TT::data().bodyLarge));
    m_content->document()->setDefaultFont(TT::font(TT::data().bodyLarge));
    auto *contentBox = new QHBoxLayout;
    contentBox->setContentsMargins(16, 8, 16, 8);
    contentBox->addWidget(m_content);
    bodyColumn->addLayout(contentBox);

    if (m_task) {
        // This section exists for tasks alone; renderHeader() tells it whose subtasks to list.
        m_subTasks = new SubTaskSection([this] { addSubTask(); });
        bodyColumn->addWidget(m_subTasks);
    }
    // Leaves at least 200 pixels of empty body under the last widget, which is also the area where
    // eventFilter() picks up clicks for the text.
    bodyColumn->addSpacing(200);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    // The empty room under the text belongs to the text: a click there puts the caret at its end,
    // so what is typed next goes into it instead of nowhere.
    body->installEventFilter(this);
    m_body = body;
    column->addWidget(scroll, 1);

    // The editor state is made after the two editors it drives and before the bottom bar, whose
    // close callback goes through it.
    m_state = new DetailEditorState(m_title, m_content, !m_task, this);
    // Closing the toolbar doesn't hide it directly: it ends editing in m_state, and editingChanged
    // then tells the bottom bar. Keeping that single path prevents the bar and the editor state
    // from disagreeing.
    m_bottom = new DetailFloatingBottomWidget(
        m_content, [this] { insertImagesIntoContent(); }, [this] { addSubImages(); },
        [this] { m_state->setEditing(false); });
    column->addWidget(m_bottom);
    connect(m_state, &DetailEditorState::editingChanged, m_bottom, &DetailFloatingBottomWidget::setEditing);

    connect(m_watch, &DetailItemWatch::changed, this, &RichDetailPage::render);
    auto &c = globalProviderContainer();
    connect(&c.read(currentTodoIndexIdProvider), &NotifierBase::changed, this, &RichDetailPage::followCurrent);
    // Must stay last. It starts the watch, and a render that follows from it uses the editor
    // state, the bottom bar and the header widgets, which all have to exist by then.
    followCurrent();
}

RichDetailPage::~RichDetailPage() = default;

// Turns a left press on the body's empty area into "continue writing at the end". The press must
// be lower than the top edge of the text: with the text starting at y = 120, a press at 300 moves
// the caret, while one at 40, beside the title, is passed on. Nothing happens without an item or
// while the text is disabled.
bool RichDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_item && m_content->isEnabled()
        && static_cast<QMouseEvent *>(event)->position().y() > m_content->mapTo(m_body, QPoint(0, 0)).y()) {
        m_content->setFocus(Qt::MouseFocusReason);
        // textCursor() returns a copy, so moving it has no effect on the editor until it is set
        // back.
        QTextCursor end = m_content->textCursor();
        end.movePosition(QTextCursor::End);
        m_content->setTextCursor(end);
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Called early in the constructor, before the editors and chips exist. That is fine for the
// buttons here because they are connected to methods which look at the members on click.
void RichDetailPage::buildAppBar()
{
    QHBoxLayout *line = m_frame->addAppBar();
    if (m_task) {
        auto *sub = DetailPageFrame::barButton(QStringLiteral("＋"), QStringLiteral("添加子任务"));
        connect(sub, &QAbstractButton::clicked, this, &RichDetailPage::addSubTask);
        line->addWidget(sub);
    }
    auto *images = DetailPageFrame::barButton(QStringLiteral("▨"), QStringLiteral("添加图片"));
    images->setObjectName(QStringLiteral("add_images"));
    connect(images, &QAbstractButton::clicked, this, &RichDetailPage::addSubImages);
    auto *tags = DetailPageFrame::barButton(QStringLiteral("#"), QStringLiteral("标签"));
    connect(tags, &QAbstractButton::clicked, this, &RichDetailPage::changeTags);
    auto *more = DetailPageFrame::barButton(QStringLiteral("⋯"), QStringLiteral("更多设置"));
    more->setObjectName(QStringLiteral("more_settings"));
    connect(more, &QAbstractButton::clicked, this, &RichDetailPage::showMoreSheet);
    auto *history = DetailPageFrame::barButton(QStringLiteral("◷"), QStringLiteral("历史记录"));
    history->setObjectName(QStringLiteral("change_history"));
    connect(history, &QAbstractButton::clicked, this, [this] {
        // The frame's bar can be there without an item, so each action tests m_item for itself;
        // this one does it inline.
        if (m_item) {
            TodoHistoryListView::showSheet(this, m_item->todo);
        }
    });
    line->addWidget(images);
    line->addWidget(tags);
    line->addWidget(history);
    line->addWidget(more);
    m_frame->finishAppBar(line);
}

// Runs once at construction and again whenever the current id changes.
void RichDetailPage::followCurrent()
{
    m_watch->watch(DetailNavigation::currentId());
}

// Runs on each change the watch reports. m_item is handed to present(), and what it holds
// afterwards decides the rest.
void RichDetailPage::render()
{
    // A false result has two meanings. With m_item empty there is nothing to edit, so the editor
    // state is left and an open importance list is closed. With an item still held, the widgets
    // are left as they are.
    if (!m_frame->present(*m_watch, m_item)) {
        if (!m_item) {
            m_state->leave();
            // Null on a note page, which has no importance button.
            if (m_importancePopup) {
                m_importancePopup->hide();
            }
        }
        return;
    }
    const TodoWithCategory &item = *m_item;
    m_state->show(item);
    m_bottom->setItem(item);
    m_category->setText((item.category ? item.category->title : QStringLiteral("收集箱")) + QStringLiteral(" ▾"));
    const QColor categoryColor = ColorUtil::fromCategory(item.category);
    // The colour is captured by value, but inkFor() runs each time the chip asks for its colour,
    // so the ink can change with the theme while the category stays the same.
    m_category->setColor([categoryColor] { return TT::inkFor(categoryColor); });
    if (m_task) {
        renderHeader(item);
    }
}

// Fills the task-only widgets, so it must not be called on a note page, where they are null.
void RichDetailPage::renderHeader(const TodoWithCategory &item)
{
    const Todo &t = item.todo;
    m_sampleBanner->setVisible(t.isSample == 1);
    // The order of the tests is the priority of the states: an archived task that is also complete
    // shows ↺, not ☑. The first two states are the ones in which toggleComplete() refuses to act.
    m_box->setText(t.archived == 1 ? QStringLiteral("↺") : t.deprecated == 1 ? QStringLiteral("⊘")
            : t.complete == 1 ? QStringLiteral("☑")
                              : QStringLiteral("☐"));
    QString date;
    // Year 0 stands for "no date"; the chip then shows a prompt, and the reminder mark below stays
    // hidden too.
    if (t.dateYear == 0) {
        date = QStringLiteral("日期&时间");
    } else if (t.isPeriod == 1) {
        // Designated initialisers must follow the order in which the struct declares its fields,
        // so these can't be regrouped by meaning.
        date = MyTimeUtil::coreDataTaskPeriodTime2Str({ .day = t.dateDay, .day2 = t.dateDay2, .hour = t.timeHour,
            .hour2 = t.timeHour2, .isAllDay = t.isAllDay == 1, .minute = t.timeMinute, .minute2 = t.timeMinute2,
            .month = t.dateMonth, .month2 = t.dateMonth2, .year = t.dateYear, .year2 = t.dateYear2 });
    } else {
        date = MyTimeUtil::coreDataTaskStartTime2Str({ .day = t.dateDay, .hour = t.timeHour, .minute = t.timeMinute,
            .month = t.dateMonth, .year = t.dateYear,
            .timeDisplayMode = globalProviderContainer().read(todoSettingProvider).value().timeDisplayMode });
    }
    m_date->setText(date);
    // The notice list is stored as text, so "no reminders" can be either an empty string or an
    // empty array, "[]". A list without a date doesn't show the mark either.
    m_reminderMark->setVisible(t.dateYear != 0 && t.todoNoticeList != QLatin1String("[]") && !t.todoNoticeList.isEmpty());
    m_repeatMark->setVisible(t.repeatMode != 0);
    // A change of importance alone leaves the glyph as it was, so the repaint is requested
    // explicitly.
    m_box->update();
    paintImportance();
    // m_rootFor is optional so that "never looked up" differs from "", the inbox. Remembering the
    // category avoids a database query on each render: editing the title of the same task skips
    // this block.
    if (!m_rootFor || *m_rootFor != t.categoryIndexId) {
        // The chip stays hidden until the root of the new category is known.
        m_rootFor = t.categoryIndexId;
        m_rootCategoryId.clear();
        const QString categoryId = t.categoryIndexId;
        QPointer<RichDetailPage> self(this);
        findRootCategory(QPointer<QObject>(this), categoryId, [self, categoryId](const QString &root) {
            // Drops late answers. If the page goes from category A to B while A's lookup is
            // running, m_rootFor is already B when A's root arrives, and it must not be stored as
            // B's.
            if (self && self->m_rootFor == categoryId) {
                self->m_rootCategoryId = root;
                self->updateAssignee();
            }
        });
    }
    // Needed even when the category is unchanged, because the chip has to receive the new version
    // of the task, for example after another assignee was chosen.
    updateAssignee();
    m_parentWatch->watch(t.parentIndexId);
    m_subTasks->setParentId(t.todoIndexId);
}

// Shows one of three states: an error as a row that can't be clicked, a parent as a link, or no
// row at all.
void RichDetailPage::renderParent()
{
    if (!m_parentWatch->error().isEmpty()) {
        m_parentRow->setText(m_parentWatch->error());
        m_parentRow->setEnabled(false);
        m_parentRow->show();
        return;
    }
    // A parent in the trash still leads there (its page shows it as trashed); only a parent
    // removed for good leaves no row.
    const std::optional<TodoWithCategory> &parent = m_parentWatch->item();
    m_parentRow->setVisible(parent.has_value());
    if (parent) {
        const QString &title = parent->todo.title;
        m_parentRow->setText((title.isEmpty() ? QStringLiteral("（无标题）") : title) + QStringLiteral("  ›"));
        // Undoes the disabling done by an earlier error; without it a parent that loads later
        // would be visible but dead.
        m_parentRow->setEnabled(true);
    }
}

// Ticks or unticks the task. Deprecated and archived tasks are refused, and so is a second click
// while the first is still being stored.
void RichDetailPage::toggleComplete()
{
    if (!m_item || m_completing || m_item->todo.deprecated == 1 || m_item->todo.archived == 1) {
        return;
    }
    if (SpUtil::getBool(QStringLiteral("setting_global_complete_sound"), true)) {
        MediaUtil::playThingsFinishAudio();
    }
    // Set before the call, since the coroutine starts running at once: if it finished without
    // suspending, setting the flag afterwards would leave it on and block later clicks.
    m_completing = true;
    // The target state is worked out from the shown item: complete 0 asks for true, 1 asks for
    // false. The bare `this` in the callback is reached only after completeThen() has found the
    // page alive.
    completeThen(QPointer<RichDetailPage>(this), *m_item, m_item->todo.complete == 0, [this] { m_completing = false; });
}

QColor RichDetailPage::importanceColor(qint64 level)
{
    return levelColor(level);
}

QString RichDetailPage::importanceLabel(qint64 level)
{
    return level >= 2 ? QStringLiteral("非常重要") : level == 1 ? QStringLiteral("重要") : QStringLiteral("不重要");
}

// Called both when the item changes and from the callback registered with the theme, which may run
// with no item; level 0 is used then.
void RichDetailPage::paintImportance()
{
    if (m_importance) {
        m_importance->setIcon(
            IconUtil::icon(QStringLiteral("flag"), importanceColor(m_item ? m_item->todo.importantLevel : 0), 22));
    }
}

// Builds the popup's contents, one row per level with the highest first. Without an item the list
// is empty.
QWidget *RichDetailPage::importanceList()
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("importance_list"));
    if (!m_item) {
        return list;
    }
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    QPointer<RichDetailPage> self(this);
    for (const qint64 level : { 2, 1, 0 }) {
        auto *row = new QToolButton(list);
        row->setObjectName(QStringLiteral("importance_level_%1").arg(level));
        row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->setAutoRaise(true);
        row->setIcon(IconUtil::icon(QStringLiteral("flag"), importanceColor(level), 18));
        row->setText(importanceLabel(level));
        row->setFont(TT::font(TT::data().bodyMedium));
        row->setMinimumSize(120, 40);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setCursor(Qt::PointingHandCursor);
        connect(row, &QToolButton::clicked, this, [self, level] {
            if (!self) {
                return;
            }
            // The level goes to the item shown now, which may have changed while the list was open.
            if (self->m_item) {
                StoredItemEdits::changeImportantLevel(self->m_item->todo.todoIndexId, level);
            }
            self->m_importancePopup->hide();
        });
        column->addWidget(row);
    }
    return list;
}

// The single place that decides whether the chip is visible. It needs an item, a known root and
// member counts, which arrive in no fixed order, so it is called after each of them changes.
void RichDetailPage::updateAssignee()
{
    if (!m_assignee) {
        return;
    }
    const bool shared = m_item && rootIsShared(m_rootCategoryId);
    if (shared) {
        // The task is set before the chip is shown, so it doesn't appear with the previous task's
        // assignee.
        m_assignee->setTodo(m_item->todo);
    }
    m_assignee->setVisible(shared);
}

// Only the task's owner may reassign it. When no user id is stored, -1 is compared with the owner
// id.
void RichDetailPage::assign()
{
    if (!m_item) {
        return;
    }
    const Todo todo = m_item->todo;
    if (SpUtil::getInt(QStringLiteral("userId"), -1) != todo.ownerId) {
        ToastUtil::showWarning(QStringLiteral("仅创建者可修改指派"));
        return;
    }
    // The root may still be empty here; openAssigneePicker() then looks it up itself.
    openAssigneePicker(QPointer<RichDetailPage>(this), todo, m_rootCategoryId);
}

void RichDetailPage::changeCategory()
{
    if (!m_item) {
        return;
    }
    // A subtask is refused with a warning, while a note skips this test whatever its parent id
    // says.
    if (m_task && !m_item->todo.parentIndexId.isEmpty()) {
        ToastUtil::showWarning(QStringLiteral("子任务不支持更改分类"));
        return;
    }
    // Unlike the importance list, which acts on the item shown at the click, the dialog's answer
    // is tied to the item it was opened for.
    const QString id = m_item->todo.todoIndexId;
    DialogUtil::showCategorySelectDialog(this, m_item->category, [id](std::optional<CategoryEntity> chosen) {
        // No category chosen is stored as an empty id, which is the inbox.
        StoredItemEdits::changeCategory(id, chosen ? chosen->categoryIndexId : QString());
    });
}

void RichDetailPage::addSubImages()
{
    if (!m_item) {
        return;
    }
    const QString id = m_item->todo.todoIndexId;
    // Picking and uploading takes time, so the callback holds the id and a guarded pointer instead
    // of the page: the pictures are still added to the right item if the page has closed by then.
    QPointer<DetailEditorState> state(m_state);
    DetailImageActions::pickAndUpload(this, [id, state](QStringList urls) {
        DetailImageActions::appendSubImages(id, urls);
        // The pictures go to the strip, whose place the toolbar takes while the text is edited:
        // the toolbar closes, so that the user sees what was added.
        if (state) {
            state->setEditing(false);
        }
    });
}

// Puts pictures into the text itself, whereas addSubImages() attaches them to the item.
void RichDetailPage::insertImagesIntoContent()
{
    if (!m_item) {
        return;
    }
    DetailImageActions::pickAndInsert(this, m_content);
}

void RichDetailPage::changeTags()
{
    if (m_item) {
        DetailSheets::showTagSheet(this, *m_item);
    }
}

// Doesn't create the subtask here: it prepares the shared input state and opens the input page.
// Mode, parent and category must therefore be set before openPage(). The subtask starts in its
// parent's category.
void RichDetailPage::addSubTask()
{
    if (!m_item) {
        return;
    }
    const Todo parent = m_item->todo;
    auto &c = globalProviderContainer();
    c.read(inputModeProvider).changeMode(CoreDataType::todo);
    c.read(inputtingCoreDataProvider).setParentIndexId(parent.todoIndexId);
    c.read(inputtingCoreDataProvider).setCategoryIndexId(parent.categoryIndexId);
    PageUtil::openPage(this, PageUtil::kInputRouteName);
}

// Both kinds of page fill the same set of actions; only the sheet that receives them differs.
void RichDetailPage::showMoreSheet()
{
    if (!m_item) {
        return;
    }
    DetailSheets::PageActions actions;
    actions.addImages = [this] { addSubImages(); };
    actions.tags = [this] { changeTags(); };
    actions.addSubTask = [this] { addSubTask(); };
    QPointer<RichDetailPage> self(this);
    // Reads m_item when the action is chosen, so the parent is picked for the item shown at that
    // moment, and nothing happens if the page or item has gone.
    actions.addMainTask = [self] {
        if (self && self->m_item) {
            DetailSheets::chooseParent(self, *self->m_item);
        }
    };
    if (m_task) {
        DetailSheets::showTaskMoreSheet(this, *m_item, actions);
    } else {
        DetailSheets::showNoteMoreSheet(this, *m_item, actions);
    }
}

} // namespace tarnwick
