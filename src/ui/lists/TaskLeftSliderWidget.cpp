/*
 * Builds the side panel: a scrolling column of entries above a fixed bar with add and search.
 * Entries write to the notifiers in the global ProviderContainer and do not highlight themselves;
 * the notifiers' `changed` leads to refresh, which reads the whole state again and sets the
 * highlights. The entries are found by title in m_entries, so the titles serve as keys. The add
 * menu and the dialogs hand their results to the category, tag and sharing services, partly in
 * coroutines that do not need the panel.
 */
#include "ui/lists/TaskLeftSliderWidget.h"

#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/CategoryOperations.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/categories/SharedCategoryUsecase.h"
#include "core/categories/TagOperations.h"
#include "core/lists/ListState.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/lists/SideCategoryPinnedStrip.h"
#include "ui/lists/SideCategorySection.h"
#include "ui/lists/SidePage.h"
#include "ui/lists/SidePanelTagChips.h"
#include "ui/lists/TaskLeftSliderItemWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/WindowMoveArea.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include <array>

namespace tarnwick {

namespace {

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = ToolkitTheme::label(
        text, &ThemeData::bodyMedium, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.5); },
        parent, 700);
    label->setContentsMargins(16, 8, 16, 4);
    return label;
}

// Takes the code by value, because the coroutine outlives the dialog callback whose reference it
// was called with.
QCoro::Task<void> joinWithCode(QString code)
{
    const JoinCategoryOutcome outcome = co_await globalProviderContainer().read(sharedCategoryUsecaseProvider).joinByCode(code);
    // Only a result with a category id counts as joined, since the id is needed to show the
    // category. All other outcomes end in the error toast.
    if (outcome.result && !outcome.result->categoryId.isEmpty()) {
        ProviderContainer &c = globalProviderContainer();
        c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
        c.read(currentCategoryIndexIdProvider).setShowCategoryId(outcome.result->categoryId);
        co_return;
    }
    const QString message = outcome.message.value_or(QString());
    // A message that is missing or only blanks is replaced by a general text, so the toast is not
    // empty.
    ToastUtil::showError(message.trimmed().isEmpty() ? QStringLiteral("未知错误") : message);
}

// Adds a category under a parent and opens the parent first when it is closed. Both entities are
// held by value, as the dialog's references end before the awaited steps do. The steps share one
// try: if opening the parent fails, nothing is added and the toast reports the failure.
QCoro::Task<void> addSubCategory(CategoryEntity parent, CategoryEntity created)
{
    try {
        CategoryOperations &ops = globalProviderContainer().read(categoryOperationsProvider);
        if (parent.expanded != 1) {
            co_await ops.changeExpanded(parent, true, false);
        }
        co_await ops.add(std::move(created));
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("添加子分类失败: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(QStringLiteral("添加子分类失败"));
    }
}

// The time entries of the panel: their titles and the time ranges they show.
const std::array<std::pair<QString, QString>, 5> &timeRanges()
{
    // The constructor and refresh both walk this one table, so an entry's title, its lookup key
    // and its time range cannot drift apart.
    static const std::array<std::pair<QString, QString>, 5> ranges { {
        { QStringLiteral("今天"), CurrentShowTime::today },
        { QStringLiteral("明天"), CurrentShowTime::tomorrow },
        { QStringLiteral("本周"), CurrentShowTime::thisWeek },
        { QStringLiteral("下周"), CurrentShowTime::nextWeek },
        { QStringLiteral("无日期"), CurrentShowTime::noDate },
    } };
    return ranges;
}

} // namespace

// Adds the entries in the order they appear from top to bottom. All entries that refresh looks up
// must exist before the call at the end.
TaskLeftSliderWidget::TaskLeftSliderWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TaskLeftSliderWidget"));
    setAutoFillBackground(true);
    ToolkitTheme::follow(this, [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ToolkitTheme::color(ToolkitTheme::scheme().surface));
        setPalette(pal);
    });
    ProviderContainer &c = globalProviderContainer();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget(m_scroll);
    m_column->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(4);
    m_scroll->setWidget(m_column);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    // The header moves the window: the window has no system title bar.
    m_header = sectionLabel(QStringLiteral("待办显示样式"), m_column);
    m_header->setContentsMargins(16, 16, 16, 4);
    moveWindowFromBar(m_header);
    column->addWidget(m_header);

    // The click handlers below keep references to these notifiers, so the notifiers have to
    // outlive the panel.
    TaskShowModeNotifier &mode = c.read(taskShowModeProvider);
    CurrentShowWhatNotifier &what = c.read(currentShowWhatProvider);
    CurrentCategoryIndexIdNotifier &category = c.read(currentCategoryIndexIdProvider);
    TimeSelectedNotifier &time = c.read(currentTimeSelectedProvider);
    // The two view entries set mode 0 or 1, the same numbers refresh compares with. They leave the
    // choice of what is shown untouched.
    column->addWidget(addEntry(QStringLiteral("清单视图"), QStringLiteral("category_list"), [&mode] { mode.setMode(0); }));
    column->addWidget(addEntry(QStringLiteral("四象限视图"), QStringLiteral("trob_off"), [&mode] { mode.setMode(1); }));
    column->addWidget(sectionLabel(QStringLiteral("显示内容"), m_column));
    m_pinned = new SideCategoryPinnedStrip(m_column);
    column->addWidget(m_pinned);
    column->addWidget(addEntry(QStringLiteral("全部"), QStringLiteral("task_off"), [&what, &category] {
        what.setShowWhat(TaskPageShowWhat::all);
        // An empty id drops a category chosen earlier, which would otherwise stay stored behind
        // the new choice.
        category.setShowCategoryId(QString());
    }));
    const auto &ranges = timeRanges();
    for (const auto &[title, key] : ranges) {
        const QString icon = key == CurrentShowTime::noDate ? QStringLiteral("calendar_off") : QStringLiteral("calendar_on");
        // The key is captured by value, so each handler keeps its own range. Several notifiers are
        // set in turn, and refresh can run after each; as it reads everything anew, the last run
        // leaves the right highlight.
        column->addWidget(addEntry(title, icon, [&what, &time, &category, key] {
            what.setShowWhat(TaskPageShowWhat::time);
            time.setTime(key);
            category.setShowCategoryId(QString());
        }));
    }
    // The inbox shares its show-what value with the real categories; the empty category id alone
    // tells them apart, here and in refresh.
    column->addWidget(addEntry(QStringLiteral("收集箱"), QStringLiteral("inbox"), [&what, &category] {
        what.setShowWhat(TaskPageShowWhat::category);
        category.setShowCategoryId(QString());
    }));

    // Unlike the entries above, this one is not added to the column here but handed to the
    // category section below.
    TaskLeftSliderItemWidget *assigned = addEntry(QStringLiteral("委派给我"), QStringLiteral("assignee"), [this] {
        ProviderContainer &c = globalProviderContainer();
        // Without a login the handler returns before any notifier is set, so the current choice
        // stays as it is.
        if (!c.read(userInfoProvider).value().isLogin()) {
            showLoginGuideDialog(this);
            return;
        }
        c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::assignedToMe);
        c.read(currentCategoryIndexIdProvider).setShowCategoryId(QString());
        // Clears the tag as well as the category, so neither remains chosen beside the assigned
        // tasks.
        c.read(currentTagIndexIdProvider).setShowTagIndexId(QString());
    });
    m_categories = new SideCategorySection(assigned, m_column);
    column->addWidget(m_categories);

    // This entry chooses no content: it flips the stored open state, and refresh then turns its
    // arrow and shows or hides the chips.
    TagExpandedNotifier &tagsOpen = c.read(tagExpandedProvider);
    column->addWidget(addEntry(
        QStringLiteral("标签"), QStringLiteral("category"), [&tagsOpen] { tagsOpen.toggle(); }, QStringLiteral("right")));
    // Starts from the stored state, the same value the refresh at the end of the constructor
    // applies.
    m_tags = new MyAnimatedVisibility(new SidePanelTagChips, tagsOpen.value(), 500, m_column);
    column->addWidget(m_tags);

    // These entries open pages of their own and change no notifier, so refresh has no highlight
    // for them.
    for (const SidePageKind kind :
        { SidePageKind::completed, SidePageKind::deprecated, SidePageKind::archived, SidePageKind::deleted }) {
        const SidePage::Traits &traits = SidePage::traits(kind);
        const QString icon = kind == SidePageKind::completed ? QStringLiteral("check")
            : kind == SidePageKind::deprecated               ? QStringLiteral("remove_circle")
            : kind == SidePageKind::archived                 ? QStringLiteral("category_list")
                                                             : QStringLiteral("delete");
        // The page's route name is its class name in lower case: a class called ExamplePage would
        // be opened as "examplepage". The name is copied into the handler.
        TaskLeftSliderItemWidget *e = addEntry(traits.title, icon, [this, name = traits.className.toLower()] {
            PageUtil::openPage(this, name);
        });
        column->addWidget(e);
    }
    // Takes up the spare height, so the entries stay together at the top of a tall panel.
    column->addStretch(1);

    // Fixed at the bottom: the add button, and search on a small and compact window.
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    ToolkitTheme::follow(divider, [divider] {
        divider->setStyleSheet(QStringLiteral("background: %1; border: none;")
                                   .arg(ToolkitTheme::color(ToolkitTheme::scheme().outlineVariant).name()));
    });
    outer->addWidget(divider);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 6, 12, 6);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("sidePanelAdd"));
    m_add->setText(QStringLiteral("添加"));
    m_add->setAutoRaise(true);
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setFont(ToolkitTheme::font(ToolkitTheme::data().titleSmall, 700));
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QToolButton::clicked, this, &TaskLeftSliderWidget::showAddMenu);
    bottom->addWidget(m_add);
    bottom->addStretch(1);
    m_search = new QToolButton(this);
    m_search->setObjectName(QStringLiteral("sidePanelSearch"));
    m_search->setAutoRaise(true);
    m_search->setToolTip(QStringLiteral("搜索"));
    m_search->setIconSize(QSize(20, 20));
    connect(m_search, &QToolButton::clicked, this, [this] { PageUtil::openPage(this, QStringLiteral("searchpage")); });
    bottom->addWidget(m_search);
    outer->addLayout(bottom);
    // Registered only after both buttons exist, because the callback uses them. The icons are
    // rendered in a fixed colour, so a theme change has to build them again.
    ToolkitTheme::follow(this, [this] {
        const QColor fg = ToolkitTheme::color(ToolkitTheme::scheme().onSurface);
        m_add->setIcon(IconUtil::icon(QStringLiteral("add"), fg, 20));
        ToolkitTheme::setTextColor(m_add, fg);
        m_search->setIcon(IconUtil::icon(QStringLiteral("search_off"), fg, 20));
    });

    // These are the five values refresh reads; a value added there needs its notifier in this list
    // too, or the panel would show an old state.
    for (NotifierBase *n : QList<NotifierBase *> { &mode, &what, &category, &time, &tagsOpen }) {
        connect(n, &NotifierBase::changed, this, &TaskLeftSliderWidget::refresh);
    }
    refresh();
}

// Creates an entry and files it under its title, but leaves placing it in a layout to the caller.
// Titles must be unique: a second entry with the same title would take the first one's place in
// m_entries, and refresh would no longer reach the first.
TaskLeftSliderItemWidget *TaskLeftSliderWidget::addEntry(
    const QString &title, const QString &icon, std::function<void()> onPressed, const QString &trailingIcon)
{
    TaskLeftSliderItemWidget::Params params;
    params.icon = icon;
    params.title = title;
    params.trailingIcon = trailingIcon;
    params.onPressed = std::move(onPressed);
    // Recognised by its title, so a changed page title would lose the colour. It is passed as a
    // function and asked for at each paint, which lets it follow the theme.
    if (title == QStringLiteral("已放弃")) {
        params.iconColor = [] { return ToolkitTheme::color(ToolkitTheme::data().extraColors.abandon); };
    }
    auto *entry = new TaskLeftSliderItemWidget(std::move(params), m_column);
    entry->setObjectName(QStringLiteral("sideEntry"));
    m_entries.insert(title, entry);
    return entry;
}

// Brings all highlights in line with the notifiers, whichever of them changed. The lookups are
// used without a null check, so each title here must match one passed to addEntry exactly.
void TaskLeftSliderWidget::refresh()
{
    ProviderContainer &c = globalProviderContainer();
    const qint64 mode = c.read(taskShowModeProvider).value();
    const TaskPageShowWhat what = c.read(currentShowWhatProvider).value();
    const QString key = c.read(currentTimeSelectedProvider).value();
    const QString category = c.read(currentCategoryIndexIdProvider).value();
    const bool tagsOpen = c.read(tagExpandedProvider).value();
    m_entries.value(QStringLiteral("清单视图"))->setSelected(mode == 0);
    m_entries.value(QStringLiteral("四象限视图"))->setSelected(mode == 1);
    m_entries.value(QStringLiteral("全部"))->setSelected(what == TaskPageShowWhat::all);
    const auto &ranges = timeRanges();
    for (const auto &[title, rangeKey] : ranges) {
        // Both conditions are needed, since the time range stays stored while other content is
        // shown. With time and the range for tomorrow, only 明天 is lit; after a switch to 全部 none
        // of the five is.
        m_entries.value(title)->setSelected(what == TaskPageShowWhat::time && key == rangeKey);
    }
    // With a category id set, neither this entry nor any other content entry handled here is
    // highlighted.
    m_entries.value(QStringLiteral("收集箱"))->setSelected(what == TaskPageShowWhat::category && category.isEmpty());
    m_entries.value(QStringLiteral("委派给我"))->setSelected(what == TaskPageShowWhat::assignedToMe);
    m_entries.value(QStringLiteral("标签"))->setRotation(tagsOpen ? Direction::angle90 : Direction::angle0);
    m_tags->setShown(tagsOpen);
}

void TaskLeftSliderWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both conditions depend on the window, so they are checked again at each resize; search shows
    // only when both hold.
    m_search->setVisible(Responsive::isSmall(this) && Responsive::isOutsideScreen(this));
}

void TaskLeftSliderWidget::showAddMenu()
{
    QStringList labels;
    // The labels follow the order of kSharedCategoryAddActions, so the index of the tapped line is
    // also the index of its action.
    for (SharedCategoryAddAction action : kSharedCategoryAddActions) {
        labels.append(sharedCategoryAddActionLabel(action));
    }
    // The sheet's callback can come after the panel is gone, so it holds a guarded pointer. The
    // index is checked as well, because `at` needs one inside the list.
    QPointer<TaskLeftSliderWidget> self(this);
    BottomSheetUtil::showTextListBottomSheet(this, labels, [self](int index) {
        if (self && index >= 0 && index < static_cast<int>(kSharedCategoryAddActions.size())) {
            self->runAddAction(kSharedCategoryAddActions.at(index));
        }
    });
}

void TaskLeftSliderWidget::runAddAction(SharedCategoryAddAction action)
{
    switch (action) {
    case SharedCategoryAddAction::joinByInviteCode:
        joinByInviteCode();
        return;
    case SharedCategoryAddAction::addCategory:
        // The callback captures nothing and looks the service up when it is called, so it does not
        // depend on the panel still being there. The tag dialog below works the same way.
        DialogUtil::showEditCategoryDialog(
            this, {},
            [](const CategoryEntity &created) { globalProviderContainer().read(categoryOperationsProvider).add(created); },
            QStringLiteral("添加分类"));
        return;
    case SharedCategoryAddAction::addTag:
        DialogUtil::showEditTagDialog(
            this, QStringLiteral("请输入标签名称"), {},
            [](const Tag &tag) { globalProviderContainer().read(tagOperationsProvider).add(tag); },
            QStringLiteral("添加标签"));
        return;
    }
}

void TaskLeftSliderWidget::joinByInviteCode()
{
    // Checked before the dialog opens, so nobody types a code that could not be used without an
    // account.
    if (!globalProviderContainer().read(userInfoProvider).value().isLogin()) {
        showLoginGuideDialog(this);
        return;
    }
    TextFieldDialogOptions options;
    options.hint = QStringLiteral("请输入邀请码");
    options.limit = 16;
    options.contentText = QStringLiteral("邀请码位置：长按左侧边栏分类-成员-邀请成员");
    // The dialog closes at once; the join runs on without it.
    DialogUtil::showTextFieldDialog(this, [](const QString &code) { joinWithCode(code); }, QStringLiteral("加入共享分类"),
        options);
}

void TaskLeftSliderWidget::showLoginGuideDialog(QWidget *context)
{
    SimpleDialogOptions options;
    options.okText = QStringLiteral("去登录");
    options.cancelText = QStringLiteral("取消");
    options.onOk = [] {
        // The root navigator is looked up when the button is pressed, not when the dialog is
        // built; with none present the button just does nothing more.
        if (Navigator *nav = Navigator::root()) {
            nav->pushNamed(QStringLiteral("loginpage"));
        }
    };
    DialogUtil::showSimpleDialog(context, QStringLiteral("登录后可使用共享清单功能（加入共享分类、查看成员、邀请成员）。"),
        QStringLiteral("需要登录"), options);
}

void TaskLeftSliderWidget::showAddSubCategoryDialog(QWidget *context, const CategoryEntity &parent)
{
    EditCategoryDialogOptions options;
    options.initialParentCategory = parent;
    // The parent is copied into the callback, because the reference passed in may be gone by the
    // time the dialog is confirmed. That copy also supplies the expanded state addSubCategory
    // checks, as it was when the dialog opened.
    DialogUtil::showEditCategoryDialog(
        context, {}, [parent](const CategoryEntity &created) { addSubCategory(parent, created); },
        QStringLiteral("添加子分类"), options);
}

} // namespace tarnwick
