// The picker of one task from the current task list.
#include "core/base/ProviderContainer.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/lists/ListState.h"
#include "core/lists/TaskListModel.h"
#include "core/lists/TaskListStream.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/me/GlobalSetting.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/DialogGeometry.h"
#include "ui/entry/TagPathWidget.h"
#include "ui/lists/CategoryPathWidget.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/MyErrorWidget.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
constexpr int kSheetHeaderHeight = 52; // 16 of space above the title row

// The task list's rows; a group's title row is the picker's own: its icon, title and count,
// without the list's batch button.
class TaskPickerDelegate : public TaskItemDelegate
{
public:
    using TaskItemDelegate::TaskItemDelegate;

    // The fixed height of a title row is what paint() draws into, so both must tell title rows
    // apart by the same isTitleRow() test.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (isTitleRow(index)) {
            return QSize(option.rect.width(), kSheetHeaderHeight);
        }
        return TaskItemDelegate::sizeHint(option, index);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!isTitleRow(index)) {
            TaskItemDelegate::paint(p, option, index);
            return;
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The top 16 stay blank, and icon and title are centred in the lower 36 of the 52.
        const QRect line(option.rect.left(), option.rect.top() + 16, option.rect.width(), kSheetHeaderHeight - 16);
        int x = line.left();
        const auto [icon, color] = groupIcon(index.data(TaskListModel::GroupKeyRole).toString());
        if (!icon.isEmpty()) {
            p->drawPixmap(QRect(x, line.center().y() - 10, 20, 20),
                IconUtil::pixmap(icon, color, 20, p->device()->devicePixelRatioF()));
            // The icon's 20 and a gap of 6; a group without an icon starts its title at the left
            // edge.
            x += 26;
        }
        p->setFont(TT::font(TT::data().titleSmall));
        p->setPen(TT::color(TT::data().paint.text));
        const QString title = index.data(TaskListModel::TitleRole).toString() + QStringLiteral("  ")
            + QString::number(index.data(TaskListModel::CountRole).toInt());
        p->drawText(QRect(x, line.top(), line.right() - x, line.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        p->restore();
    }

    // The icon before a group's title, in the theme's extra colours; none for other groups.
    static std::pair<QString, QColor> groupIcon(const QString &key)
    {
        const ExtraColors &c = TT::extra();
        if (key == QStringLiteral("task_group_title_top")) {
            return { QStringLiteral("pin"), QColor::fromRgba(c.pin) };
        }
        if (key == QStringLiteral("task_group_title_expired")) {
            return { QStringLiteral("warning"), QColor::fromRgba(c.importance) };
        }
        if (key == QStringLiteral("task_group_title_completed")) {
            return { QStringLiteral("check"), QColor::fromRgba(c.done) };
        }
        if (key == QStringLiteral("task_group_title_deprecated")) {
            return { QStringLiteral("close"), QColor::fromRgba(c.abandon) };
        }
        // paint() tests for the empty name and leaves out the icon; the colour is then not used.
        return {};
    }
};

// Shows every row (the sheet scrolls, not the list); rows are laid out for the list's width.
class TaskPickerList : public QListView
{
public:
    TaskPickerList(TaskPickerDelegate *delegate)
        : m_delegate(delegate)
    {
    }
    // Fixes the list's height at the sum of its rows' size hints plus 2. The delegate must get the
    // row width before the hints are read, and a model must be set. A title row of 52 and two
    // tasks of 60 make 172, so the list becomes 174 high; with no rows it is 2. It has to run
    // whenever rows or their heights change, as a fixed height does not follow them by itself.
    void fit()
    {
        m_delegate->setRowWidth(viewport()->width());
        doItemsLayout();
        int height = 0;
        for (int i = 0; i < model()->rowCount(); ++i) {
            height += sizeHintForRow(i);
        }
        setFixedHeight(height + 2);
        viewport()->update();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QListView::resizeEvent(event);
        // fit() sets the height and can so cause another resize event; testing the width alone
        // keeps that one from laying out again. The start value of -1 lets the first resize
        // through.
        if (viewport()->width() != m_laidOutFor) {
            m_laidOutFor = viewport()->width();
            fit();
        }
    }

private:
    TaskPickerDelegate *m_delegate;
    int m_laidOutFor = -1;
};

// The sheet's content: loading, error, empty or the list, over the theme's background.
class TaskPickerContent : public QWidget
{
public:
    // Builds all four pages at once and lets follow() choose among them. The kind of list is read
    // once, so the heading and the row options stay as they were at creation even if the side
    // panel's choice changes.
    TaskPickerContent(std::function<void(const Todo &)> onPicked)
        : m_onPicked(std::move(onPicked))
    {
        setObjectName(QStringLiteral("taskPicker"));
        auto &container = globalProviderContainer();
        m_model = new TaskListModel(container.read(taskListStreamProvider), container.read(titleExpandedProvider),
            container.read(todoSettingProvider), container.read(coreDataOperationsProvider), this);
        const TaskPageShowWhat kind = container.read(currentShowWhatProvider).value();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 16);
        column->setSpacing(0);
        // The heading of the current choice of the side panel.
        QWidget *heading = kind == TaskPageShowWhat::tag ? static_cast<QWidget *>(new TagPathWidget(false))
                                                         : new CategoryPathWidget;
        heading->setObjectName(QStringLiteral("taskPickerHeading"));
        // The wrapper gives follow() one widget to show or hide, whichever heading it holds, and
        // adds 8 above it.
        m_heading = new QWidget(this);
        auto *headingColumn = new QVBoxLayout(m_heading);
        headingColumn->setContentsMargins(0, 8, 0, 0);
        headingColumn->addWidget(heading);
        column->addWidget(m_heading);
        // follow() picks the pages by number, so the order of the addWidget() calls matters: 0
        // loading, 1 error, 2 empty, 3 list.
        m_stack = new QStackedWidget(this);
        m_stack->addWidget(new LoadingWidget(300, 24));
        m_error = new QWidget;
        // The layout installs itself on m_error, where follow() later fetches it through layout()
        // to put in the error widget.
        new QVBoxLayout(m_error);
        m_stack->addWidget(m_error);
        m_stack->addWidget(new EmptyWidget(QStringLiteral("此分类下无待办"), QString(), 300));
        auto *listPage = new QWidget;
        auto *listColumn = new QVBoxLayout(listPage);
        listColumn->setContentsMargins(16, 0, 16, 0);
        listColumn->setSpacing(0);
        // The task list's rows: the category unless the list shows one category, no swipe
        // panes, the focus mark in place of the box (a tap picks the task, it never completes it).
        TaskItemOptions options;
        options.showCategory = kind != TaskPageShowWhat::category;
        options.slidable = false;
        options.showTomatoIcon = true;
        m_delegate = new TaskPickerDelegate(*m_model, options, this);
        m_view = new TaskPickerList(m_delegate);
        m_view->setObjectName(QStringLiteral("taskPickerList"));
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setMouseTracking(true);
        m_view->setUniformItemSizes(false);
        m_view->viewport()->setAutoFillBackground(false);
        m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        m_view->setModel(m_model);
        // A view does not take ownership of its delegate; this widget does, as the delegate's
        // parent.
        m_view->setItemDelegate(m_delegate);
        QObject::connect(m_view, &QListView::clicked, this, [this](const QModelIndex &index) { tap(index.row()); });
        listColumn->addWidget(m_view);
        QLabel *end = TT::label(QStringLiteral("~~~到底啦~~~"), &ThemeData::labelLarge,
            [] { return TT::color(TT::scheme().onBackground, 0.5); }, listPage);
        end->setAlignment(Qt::AlignCenter);
        end->setContentsMargins(0, 24, 0, 24);
        listColumn->addWidget(end);
        m_stack->addWidget(listPage);
        column->addWidget(m_stack);
        TT::follow(this, [this] {
            // Only the window colour is replaced; starting from a copy keeps the palette's other
            // roles.
            QPalette pal = palette();
            pal.setColor(QPalette::Window, TT::color(TT::scheme().background));
            setPalette(pal);
            setAutoFillBackground(true);
            m_view->viewport()->update();
        });
        // The rows follow the list settings, the parents' titles and the assignees' names as the
        // task list's do.
        QObject::connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            // Done before the reset, so that the fit() after it measures with the current settings
            // and without parent titles kept from the old rows.
            m_delegate->refreshSettings();
            m_delegate->parentTitles().clear();
        });
        // Because the list's height is fixed, each of these changes has to lead to fit(), or rows
        // would be cut off or leave a gap below.
        QObject::connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_view->fit(); });
        QObject::connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_view->fit(); });
        QObject::connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { m_view->fit(); });
        QObject::connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_view->fit(); });
        QObject::connect(m_delegate, &TaskItemDelegate::rowsChanged, this, [this] { m_view->fit(); });
        QObject::connect(&container.read(globalSettingProvider), &NotifierBase::changed, this, [this] {
            m_delegate->refreshSettings();
            m_view->fit();
        });
        QObject::connect(m_model, &TaskListModel::stateChanged, this, [this] { follow(); });
        // The connection reports later changes only, so this call shows the state the model
        // already has.
        follow();
    }

    // What a tap on row `i` does: a group title folds or unfolds it, a task is picked.
    void tap(int i)
    {
        if (i < 0 || i >= m_model->rowCount()) {
            return;
        }
        const TodoWithCategory *task = m_model->taskAt(i);
        // A row without a task is taken as a group title; the sheet stays open after folding it.
        if (!task) {
            m_model->toggleExpanded(i);
            return;
        }
        // The task and the callback are copied out first, because dismissing the layer may destroy
        // this widget, and with it m_onPicked and the model that `task` came from. After dismiss()
        // only the two locals are used.
        const Todo picked = task->todo;
        const auto onPicked = m_onPicked;
        if (ModalLayer *layer = ModalLayer::enclosing(this)) {
            layer->dismiss();
        }
        if (onPicked) {
            onPicked(picked);
        }
    }

private:
    void follow()
    {
        // The heading stands over the list and over an empty list, not over loading or a failure.
        m_heading->setVisible(!m_model->isLoading() && m_model->errorText().isEmpty());
        // The order of the tests decides what is shown: loading wins over an error, and an error
        // over an empty list.
        if (m_model->isLoading()) {
            m_stack->setCurrentIndex(0);
            return;
        }
        if (!m_model->errorText().isEmpty()) {
            // The widget of an earlier error is removed first, so messages do not pile up;
            // takeAt() gives back only the item, so the widget is deleted too.
            QLayout *box = m_error->layout();
            while (QLayoutItem *item = box->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            box->addWidget(new MyErrorWidget(m_model->errorText(), 300));
            m_stack->setCurrentIndex(1);
            return;
        }
        if (m_model->isEmptyList()) {
            m_stack->setCurrentIndex(2);
            return;
        }
        // The rows are measured before their page is shown, and updateGeometry() then tells the
        // enclosing layout that the size may have changed.
        m_view->fit();
        m_stack->setCurrentIndex(3);
        updateGeometry();
    }

    std::function<void(const Todo &)> m_onPicked;
    TaskListModel *m_model;
    TaskPickerDelegate *m_delegate;
    QWidget *m_heading;
    QStackedWidget *m_stack;
    QWidget *m_error;
    TaskPickerList *m_view;
};
} // namespace

// Opens the picker in a bottom sheet. `onSelected` gets the tapped task, or nullopt from the
// positive button, which is set up only with `showPositiveButton`. The negative handler does
// nothing, so the caller is not called from there. An empty `onSelected` is allowed, as both paths
// test it before the call.
void BottomSheetUtil::showTodoSelectDialog(
    QWidget *context, std::function<void(std::optional<Todo>)> onSelected, const QString &title, bool showPositiveButton)
{
    auto *content = new TaskPickerContent([onSelected](const Todo &todo) {
        if (onSelected) {
            onSelected(todo);
        }
    });
    CustomSheetOptions options;
    options.title = title;
    options.paddingTop = 0;
    const QWidget *window = context ? context->window() : nullptr;
    // The width limit is that of a page dialog in the context's window; without a context it is 0.
    options.maxWidth = window ? DialogGeometry::pageDialogSize(QSizeF(window->size())).width() : 0;
    options.onNegative = [] {};
    if (showPositiveButton) {
        options.positiveText = QStringLiteral("清除");
        options.isDangerous = true;
        options.onPositive = [onSelected] {
            if (onSelected) {
                onSelected(std::nullopt);
            }
        };
    }
    showCustomBottomSheet(context, content, std::move(options));
}

} // namespace tarnwick
