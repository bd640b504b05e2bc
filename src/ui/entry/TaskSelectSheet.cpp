// The picker of one task from the current task list.
#include "core/base/ProviderContainer.h"
#include "core/categories/CategoryTreeState.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/lists/ListRows.h"
#include "core/lists/ListState.h"
#include "core/lists/TaskListStream.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/toolkit/DialogGeometry.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/MyErrorWidget.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractListModel>
#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
constexpr int kSheetHeaderHeight = 52; // 16 of space above the title row
constexpr int kItemHeight = 44;

// The groups of the task list as header and task rows; collapsed groups keep their header.
class TaskPickerModel : public QAbstractListModel
{
public:
    enum Role { kindRole = Qt::UserRole + 1, countRole, keyRole, categoryRole, dateRole };

    void setGroups(QList<TodoListGroup> groups)
    {
        beginResetModel();
        m_groups = std::move(groups);
        auto &family = globalProviderContainer().read(titleExpandedProvider);
        m_rows = ListRows::flattenGroups(m_groups, [&family](const QString &key) { return family.of(key).value(); });
        endResetModel();
    }
    const ListRow &row(int i) const { return m_rows.at(i); }
    const Todo &todo(int i) const { return m_groups.at(m_rows.at(i).group).todos.at(m_rows.at(i).index).todo; }
    const QList<TodoListGroup> &groups() const { return m_groups; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size()) {
            return {};
        }
        const ListRow &r = m_rows.at(index.row());
        const TodoListGroup &g = m_groups.at(r.group);
        switch (role) {
        case Qt::DisplayRole:
            return r.kind == ListRow::Kind::header ? g.title : g.todos.at(r.index).todo.title;
        case kindRole:
            return int(r.kind);
        case countRole:
            return r.count;
        case keyRole:
            return r.groupKey;
        case categoryRole:
            return r.kind == ListRow::Kind::item && g.todos.at(r.index).category
                ? g.todos.at(r.index).category->title
                : QString();
        case dateRole:
            return r.kind == ListRow::Kind::item
                ? TaskRowPainter::dateText(g.todos.at(r.index).todo, TaskItemOptions {},
                    globalProviderContainer().read(todoSettingProvider).value().timeDisplayMode)
                : QString();
        default:
            return {};
        }
    }

private:
    QList<TodoListGroup> m_groups;
    QList<ListRow> m_rows;
};

// Paints group title rows (icon, title, count) and task rows (a ring, the title and at the right
// the task's date and, unless the list shows one category, its category, so that tasks of one
// title can be told apart).
class TaskPickerDelegate : public QStyledItemDelegate
{
public:
    explicit TaskPickerDelegate(bool showCategory, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_showCategory(showCategory)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const bool header = index.data(TaskPickerModel::kindRole).toInt() == int(ListRow::Kind::header);
        return QSize(200, header ? kSheetHeaderHeight : kItemHeight);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(16, 0, -16, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.data(TaskPickerModel::kindRole).toInt() == int(ListRow::Kind::header)) {
            const QRect line(r.left(), r.top() + 16, r.width(), kSheetHeaderHeight - 16);
            int x = line.left();
            const auto [icon, color] = groupIcon(index.data(TaskPickerModel::keyRole).toString());
            if (!icon.isEmpty()) {
                p->drawPixmap(QRect(x, line.center().y() - 10, 20, 20), IconUtil::pixmap(icon, color, 20, p->device()->devicePixelRatioF()));
                x += 26;
            }
            p->setFont(TT::font(TT::data().titleSmall));
            p->setPen(TT::color(TT::data().paint.text));
            const QString title = text + QStringLiteral("  ") + QString::number(index.data(TaskPickerModel::countRole).toInt());
            p->drawText(QRect(x, line.top(), line.right() - x, line.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        } else {
            if (option.state & QStyle::State_MouseOver) {
                p->setPen(Qt::NoPen);
                p->setBrush(TT::color(TT::scheme().onSurface, 0.05));
                p->drawRoundedRect(option.rect.adjusted(8, 2, -8, -2), 8, 8);
            }
            p->setPen(QPen(TT::color(TT::data().paint.icon, 0.6), 1.5));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(QRectF(r.left() + 1, r.center().y() - 8, 16, 16));
            const QString category
                = m_showCategory ? index.data(TaskPickerModel::categoryRole).toString() : QString();
            const QString date = index.data(TaskPickerModel::dateRole).toString();
            const QString side = date.isEmpty() || category.isEmpty()
                ? date + category
                : date + QStringLiteral("  ") + category;
            const QFont small = TT::font(TT::data().bodySmall);
            const int categoryWidth
                = side.isEmpty() ? 0 : std::min(QFontMetrics(small).horizontalAdvance(side), r.width() / 2);
            p->setFont(TT::font(TT::data().bodyMedium));
            p->setPen(TT::color(TT::data().paint.text));
            const QRect titleBox(r.left() + 28, r.top(), r.width() - 28 - categoryWidth - 8, r.height());
            p->drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(p->font()).elidedText(text, Qt::ElideRight, titleBox.width()));
            if (!side.isEmpty()) {
                p->setFont(small);
                p->setPen(TT::color(TT::data().paint.text, 0.5));
                p->drawText(QRect(r.right() - categoryWidth, r.top(), categoryWidth, r.height()),
                    Qt::AlignVCenter | Qt::AlignRight,
                    QFontMetrics(small).elidedText(side, Qt::ElideRight, categoryWidth));
            }
        }
        p->restore();
    }

private:
    static std::pair<QString, QColor> groupIcon(const QString &key)
    {
        if (key == QStringLiteral("task_group_title_top")) {
            return { QStringLiteral("pin"), QColor(0xFFF7A162) };
        }
        if (key == QStringLiteral("task_group_title_expired")) {
            return { QStringLiteral("warning"), QColor(0xFFF67070) };
        }
        if (key == QStringLiteral("task_group_title_completed")) {
            return { QStringLiteral("check"), QColor(0xFF4CAF50) };
        }
        if (key == QStringLiteral("task_group_title_deprecated")) {
            return { QStringLiteral("close"), QColor(0xFFB16404) };
        }
        return {};
    }
    bool m_showCategory;
};

// The sheet's content: loading, error, empty or the list, over the theme's background.
class TaskPickerContent : public QWidget
{
public:
    TaskPickerContent(std::function<void(const Todo &)> onPicked)
        : m_onPicked(std::move(onPicked))
    {
        setObjectName(QStringLiteral("taskPicker"));
        auto &container = globalProviderContainer();
        m_stream = &container.read(taskListStreamProvider);
        const auto kind = container.read(currentShowWhatProvider).value();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 16);
        m_heading = TT::label(QString(), &ThemeData::titleMedium, [] { return TT::color(TT::data().paint.text); }, this);
        m_heading->setObjectName(QStringLiteral("taskPickerHeading"));
        m_heading->setContentsMargins(16, 8, 16, 0);
        column->addWidget(m_heading);
        m_stack = new QStackedWidget(this);
        m_stack->addWidget(new LoadingWidget(300, 24));
        m_error = new QWidget;
        new QVBoxLayout(m_error);
        m_stack->addWidget(m_error);
        m_stack->addWidget(new EmptyWidget(QStringLiteral("此分类下无待办"), QString(), 300));
        auto *listPage = new QWidget;
        auto *listColumn = new QVBoxLayout(listPage);
        listColumn->setContentsMargins(0, 0, 0, 0);
        m_view = new QListView(listPage);
        m_view->setObjectName(QStringLiteral("taskPickerList"));
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setMouseTracking(true);
        m_view->viewport()->setAutoFillBackground(false);
        m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        m_view->setModel(&m_model);
        m_view->setItemDelegate(new TaskPickerDelegate(kind != TaskPageShowWhat::category, m_view));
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
            QPalette pal = palette();
            pal.setColor(QPalette::Window, TT::color(TT::scheme().background));
            setPalette(pal);
            setAutoFillBackground(true);
        });
        QObject::connect(m_stream, &StreamStateBase::changed, this, [this] { follow(); });
        auto *category = &container.read(currentCategoryStreamProvider);
        QObject::connect(category, &StreamStateBase::changed, this, [this] { followHeading(); });
        followHeading();
        follow();
    }

    // What a tap on row `i` does: a group title folds or unfolds it, a task is picked.
    void tap(int i)
    {
        if (i < 0 || i >= m_model.rowCount()) {
            return;
        }
        const ListRow &row = m_model.row(i);
        if (row.kind == ListRow::Kind::header) {
            TitleExpandedNotifier &flag = globalProviderContainer().read(titleExpandedProvider).of(row.groupKey);
            flag.setValue(!flag.value());
            follow();
            return;
        }
        const Todo picked = m_model.todo(i);
        const auto onPicked = m_onPicked;
        if (ModalLayer *layer = ModalLayer::enclosing(this)) {
            layer->dismiss();
        }
        if (onPicked) {
            onPicked(picked);
        }
    }

private:
    void followHeading()
    {
        auto &container = globalProviderContainer();
        const TaskPageShowWhat kind = container.read(currentShowWhatProvider).value();
        const auto &category = container.read(currentCategoryStreamProvider).value();
        QString text;
        if (kind == TaskPageShowWhat::category && category) {
            text = category->title;
        } else if (kind == TaskPageShowWhat::all) {
            text = QStringLiteral("全部");
        }
        m_heading->setText(text);
        m_heading->setVisible(!text.isEmpty());
    }
    void follow()
    {
        if (m_stream->isLoading()) {
            m_stack->setCurrentIndex(0);
            return;
        }
        if (!m_stream->error().isEmpty()) {
            QLayout *box = m_error->layout();
            while (QLayoutItem *item = box->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            box->addWidget(new MyErrorWidget(m_stream->error(), 300));
            m_stack->setCurrentIndex(1);
            return;
        }
        m_model.setGroups(*m_stream->value());
        if (m_model.groups().isEmpty()) {
            m_stack->setCurrentIndex(2);
            return;
        }
        // The list shows every row; the sheet scrolls.
        int height = 0;
        for (int i = 0; i < m_model.rowCount(); ++i) {
            height += m_view->sizeHintForRow(i);
        }
        m_view->setFixedHeight(height + 2);
        m_stack->setCurrentIndex(3);
        updateGeometry();
    }

    std::function<void(const Todo &)> m_onPicked;
    TaskListStream *m_stream;
    TaskPickerModel m_model;
    QLabel *m_heading;
    QStackedWidget *m_stack;
    QWidget *m_error;
    QListView *m_view;
};
} // namespace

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
