#include "ui/detail/RichDetailPage.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/detail/DetailState.h"
#include "core/entry/InputModeNotifier.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/MediaUtil.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/ToastUtil.h"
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
#include "ui/shell/Responsive.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

QColor importanceColor(qint64 level)
{
    const ExtraColors &e = TT::data().extraColors;
    const qint64 clamped = std::clamp<qint64>(level, 0, 2);
    return TT::color(clamped == 2 ? e.priorityHigh : clamped == 1 ? e.priorityMedium : e.priorityLow);
}

QCoro::Task<void> loadParentTitle(QPointer<TextButton> row, QString parentId)
{
    const std::optional<Todo> parent = co_await CoreDataService::instance().queryCoreDataWithIndexId(parentId);
    if (!row) {
        co_return;
    }
    const bool live = parent && parent->syncState != -1 && parent->syncState != -2 && parent->deleteTime == 0;
    row->setVisible(live);
    if (live) {
        row->setText((parent->title.isEmpty() ? QStringLiteral("（无标题）") : parent->title) + QStringLiteral("  ›"));
    }
}

QCoro::Task<void> completeThen(QPointer<RichDetailPage> page, TodoWithCategory item, bool complete,
    std::function<void()> done)
{
    try {
        co_await CoreDataService::instance().completeTask(item, complete);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("complete failed: ") + QString::fromUtf8(e.what()));
    }
    if (page) {
        done();
    }
}

QCoro::Task<void> addChild(QString title, Todo parent)
{
    Todo child;
    child.title = title;
    child.type = 1;
    child.parentIndexId = parent.todoIndexId;
    child.categoryIndexId = parent.categoryIndexId;
    try {
        co_await CoreDataService::instance().insertWithTagStringList(child, {});
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("add sub-task failed: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(QStringLiteral("添加失败，请重试"));
    }
}
} // namespace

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
        auto *bannerText = TT::label(QStringLiteral("此为示例数据，不会同步到云端，请勿修改，建议删除。"), &ThemeData::bodyMedium,
            [] { return TT::color(TT::scheme().error); });
        auto *bannerDelete = new TextButton(QStringLiteral("删除"), [] { return TT::color(TT::scheme().error); }, &ThemeData::labelLarge);
        connect(bannerDelete, &QAbstractButton::clicked, this, [this] {
            if (!m_item) {
                return;
            }
            const Todo todo = m_item->todo;
            SimpleDialogOptions options;
            options.okText = QStringLiteral("删除");
            options.cancelText = QStringLiteral("取消");
            options.isDangerous = true;
            options.subContent = QStringLiteral("此为示例数据，删除后不可恢复。");
            QPointer<RichDetailPage> self(this);
            options.onOk = [self, todo] {
                if (self && !Responsive::isLarge(self)) {
                    DetailNavigation::closeRoute(self);
                }
                DetailNavigation::close(nullptr);
                DetailSheets::runGated(
                    todo,
                    [todo] {
                        CoreDataService &service = CoreDataService::instance();
                        return DetailSheets::isInTrash(todo) ? service.forceDelete(todo, true, true)
                                                             : service.deleteTodo(todo, true, true, true);
                    },
                    [] { ToastUtil::showSuccess(QStringLiteral("示例数据已删除")); });
            };
            DialogUtil::showSimpleDialog(this, QStringLiteral("确定要删除『") + todo.title + QStringLiteral("』吗？"),
                QStringLiteral("删除示例数据"), options);
        });
        bannerLine->addWidget(bannerText, 1);
        bannerLine->addWidget(bannerDelete);
        m_sampleBanner->setStyleSheet(QStringLiteral("#sample_banner { background: %1; }")
                                          .arg(TT::color(TT::scheme().error, 0.1).name(QColor::HexArgb)));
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
            if (m_item && !m_item->todo.parentIndexId.isEmpty()) {
                DetailNavigation::open(m_item->todo.parentIndexId, 1);
            }
        });
        bodyColumn->addWidget(m_parentRow);
    }

    m_title->setObjectName(QStringLiteral("detail_title"));
    m_title->setFont(TT::font(TT::data().titleLarge));
    auto *titleBox = new QHBoxLayout;
    titleBox->setContentsMargins(16, 8, 16, 0);
    titleBox->addWidget(m_title);
    bodyColumn->addLayout(titleBox);

    m_category = new TextButton(QString(), [] { return TT::color(TT::scheme().primary); }, &ThemeData::labelLarge);
    m_category->setObjectName(QStringLiteral("category_chip"));
    m_category->setRadius(12);
    connect(m_category, &QAbstractButton::clicked, this, &RichDetailPage::changeCategory);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(m_task ? 8 : 12, 0, 8, 0);
    header->setSpacing(4);
    if (m_task) {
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
            const Todo current = m_item->todo;
            BottomSheetUtil::showSelectTaskDateTime(
                this, [current](const Todo &edited) { CoreDataService::instance().changeDateTime(current, edited); },
                current);
        });
        m_importance = new TextButton(QStringLiteral("⚑"), [this] {
            return importanceColor(m_item ? m_item->todo.importantLevel : 0);
        }, &ThemeData::headlineSmall);
        m_importance->setObjectName(QStringLiteral("importance_button"));
        m_importance->setToolTip(QStringLiteral("重要程度"));
        connect(m_importance, &QAbstractButton::clicked, this, [this] { chooseImportance(m_importance); });
        header->addWidget(m_box);
        header->addWidget(m_date);
        header->addWidget(m_category);
        header->addStretch(1);
        header->addWidget(m_importance);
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
        m_subTasks = new SubTaskSection([this] { addSubTask(); });
        bodyColumn->addWidget(m_subTasks);
    }
    bodyColumn->addSpacing(200);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    m_state = new DetailEditorState(m_title, m_content, !m_task, this);
    m_bottom = new DetailFloatingBottomWidget(
        m_content, [this] { insertImagesIntoContent(); }, [this] { addSubImages(); },
        [this] { m_state->setEditing(false); });
    column->addWidget(m_bottom);
    connect(m_state, &DetailEditorState::editingChanged, m_bottom, &DetailFloatingBottomWidget::setEditing);

    connect(m_watch, &DetailItemWatch::changed, this, &RichDetailPage::render);
    auto &c = globalProviderContainer();
    connect(&c.read(currentTodoIndexIdProvider), &NotifierBase::changed, this, &RichDetailPage::followCurrent);
    followCurrent();
}

RichDetailPage::~RichDetailPage() = default;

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
    line->addWidget(images);
    line->addWidget(tags);
    line->addWidget(more);
    m_frame->finishAppBar(line);
}

void RichDetailPage::followCurrent()
{
    m_watch->watch(DetailNavigation::currentId());
}

void RichDetailPage::render()
{
    if (!m_frame->present(*m_watch, m_item)) {
        return;
    }
    const TodoWithCategory &item = *m_item;
    m_state->show(item);
    m_bottom->setItem(item);
    m_category->setText((item.category ? item.category->title : QStringLiteral("收集箱")) + QStringLiteral(" ▾"));
    const QColor categoryColor = ColorUtil::fromCategory(item.category);
    m_category->setColor([categoryColor] { return categoryColor; });
    if (m_task) {
        renderHeader(item);
    }
}

void RichDetailPage::renderHeader(const TodoWithCategory &item)
{
    const Todo &t = item.todo;
    m_sampleBanner->setVisible(t.isSample == 1);
    m_box->setText(t.archived == 1 ? QStringLiteral("↺") : t.deprecated == 1 ? QStringLiteral("⊘")
            : t.complete == 1 ? QStringLiteral("☑")
                              : QStringLiteral("☐"));
    QString date;
    if (t.dateYear == 0) {
        date = QStringLiteral("日期&时间");
    } else if (t.isPeriod == 1) {
        date = MyTimeUtil::coreDataTaskPeriodTime2Str({ .day = t.dateDay, .day2 = t.dateDay2, .hour = t.timeHour,
            .hour2 = t.timeHour2, .isAllDay = t.isAllDay == 1, .minute = t.timeMinute, .minute2 = t.timeMinute2,
            .month = t.dateMonth, .month2 = t.dateMonth2, .year = t.dateYear, .year2 = t.dateYear2 });
    } else {
        date = MyTimeUtil::coreDataTaskStartTime2Str({ .day = t.dateDay, .hour = t.timeHour, .minute = t.timeMinute,
            .month = t.dateMonth, .year = t.dateYear,
            .timeDisplayMode = globalProviderContainer().read(todoSettingProvider).value().timeDisplayMode });
    }
    if (t.dateYear != 0 && t.todoNoticeList != QLatin1String("[]") && !t.todoNoticeList.isEmpty()) {
        date += QStringLiteral(" ⏰");
    }
    if (t.repeatMode != 0) {
        date += QStringLiteral(" ↻");
    }
    m_date->setText(date);
    m_box->update();
    m_importance->update();
    if (m_parentShownFor != t.parentIndexId + u'|' + t.todoIndexId) {
        m_parentShownFor = t.parentIndexId + u'|' + t.todoIndexId;
        m_parentRow->hide();
        if (!t.parentIndexId.isEmpty()) {
            loadParentTitle(QPointer<TextButton>(m_parentRow), t.parentIndexId);
        }
    }
    m_subTasks->setParentId(t.todoIndexId);
}

void RichDetailPage::toggleComplete()
{
    if (!m_item || m_completing || m_item->todo.deprecated == 1 || m_item->todo.archived == 1) {
        return;
    }
    if (SpUtil::getBool(QStringLiteral("setting_global_complete_sound"), true)) {
        MediaUtil::playThingsFinishAudio();
    }
    m_completing = true;
    completeThen(QPointer<RichDetailPage>(this), *m_item, m_item->todo.complete == 0, [this] { m_completing = false; });
}

void RichDetailPage::chooseImportance(QWidget *anchor)
{
    if (!m_item) {
        return;
    }
    const QList<SecondaryTapDialogItem> items { { QIcon(), QStringLiteral("非常重要") }, { QIcon(), QStringLiteral("重要") },
        { QIcon(), QStringLiteral("不重要") } };
    const Todo todo = m_item->todo;
    DialogUtil::showSecondaryTapDialog(this, anchor->mapToGlobal(QPoint(0, anchor->height())), items, [todo](int index) {
        const qint64 level = 2 - index;
        CoreDataService::instance().changeImportantLevel(todo, level);
    });
}

void RichDetailPage::changeCategory()
{
    if (!m_item) {
        return;
    }
    if (m_task && !m_item->todo.parentIndexId.isEmpty()) {
        ToastUtil::showWarning(QStringLiteral("子任务不支持更改分类"));
        return;
    }
    const Todo todo = m_item->todo;
    DialogUtil::showCategorySelectDialog(this, m_item->category, [todo](std::optional<CategoryEntity> chosen) {
        CoreDataService::instance().changeCategory(todo, chosen ? chosen->categoryIndexId : QString());
    });
}

void RichDetailPage::addSubImages()
{
    if (!m_item) {
        return;
    }
    DetailImageActions::addSubImages(this, m_item->todo.todoIndexId);
}

void RichDetailPage::insertImagesIntoContent()
{
    if (!m_item) {
        return;
    }
    QPointer<RichTextEdit> content = m_content;
    DetailImageActions::pickAndUpload(this, [content](QStringList urls) {
        for (const QString &url : urls) {
            if (content) {
                RichTextFormatting::insertImage(content, url);
            }
        }
    });
}

void RichDetailPage::changeTags()
{
    if (m_item) {
        DetailSheets::showTagSheet(this, *m_item);
    }
}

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
    TextFieldDialogOptions options;
    options.hint = QStringLiteral("子任务标题");
    options.limit = 250;
    DialogUtil::showTextFieldDialog(
        this, [parent](const QString &title) { addChild(title, parent); }, QStringLiteral("添加子任务"), options);
}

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
