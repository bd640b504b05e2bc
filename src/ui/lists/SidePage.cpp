#include "ui/lists/SidePage.h"

#include "core/base/ProviderContainer.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/lists/ListState.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/MemoNoteItemActions.h"
#include "ui/lists/OpenDetailPageWrapper.h"
#include "ui/lists/SidePageDelegate.h"
#include "ui/lists/SidePageModel.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/MyErrorWidget.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>

namespace tarnwick {

namespace {

const QString kRestore = QStringLiteral("恢复");
const QString kForceDelete = QStringLiteral("永久删除");
const QString kDelete = QStringLiteral("删除");
const QString kArchive = QStringLiteral("归档");

DayGroupedListStream &streamOf(SidePageKind kind)
{
    ProviderContainer &c = globalProviderContainer();
    switch (kind) {
    case SidePageKind::deleted:
        return c.read(deletedListStreamProvider);
    case SidePageKind::archived:
        return c.read(archivedListStreamProvider);
    case SidePageKind::completed:
        return c.read(completedListStreamProvider);
    case SidePageKind::deprecated:
        break;
    }
    return c.read(deprecatedListStreamProvider);
}

// The confirmation of one choice: its title (also the confirm button's text), its text and
// whether it is dangerous.
struct Confirmation
{
    QString title;
    QString text;
    bool dangerous;
};

Confirmation confirmationOf(const QString &choice)
{
    if (choice == kRestore) {
        return { QStringLiteral("全部恢复"), QStringLiteral("恢复后，任务将重新显示在列表中。"), false };
    }
    if (choice == kForceDelete) {
        return { QStringLiteral("全部永久删除"), QStringLiteral("永久删除后，将无法恢复。"), true };
    }
    if (choice == kDelete) {
        return { QStringLiteral("全部删除"), QStringLiteral("删除后，任务将被移动到回收站，并保存一段时间。"), true };
    }
    return { QStringLiteral("全部归档"),
        QStringLiteral("归档后，任务将不再显示在列表中，您可在“已归档”中查看。"), false };
}

// The operation of a confirmed choice on one day's items. The task services show the busy
// indicator, the result (a warning naming the rows they refused, not a plain success) and
// refresh the lists.
QCoro::Task<void> runBatch(QString choice, QList<TodoWithCategory> rows, bool archivePage, bool withSubTasks)
{
    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    if (choice == kRestore && archivePage) {
        // The day's items only: the archive lists every level of the sub-task tree, so a sub-task
        // archived on another day is restored from its own day.
        co_await ops.archiveAll(std::move(rows), false, false);
    } else if (choice == kRestore) {
        co_await ops.restoreAll(std::move(rows));
    } else if (choice == kForceDelete) {
        co_await ops.forceDeleteAll(std::move(rows), withSubTasks);
    } else if (choice == kDelete) {
        co_await ops.deleteAll(std::move(rows), withSubTasks);
    } else {
        co_await ops.archiveAll(std::move(rows), true, withSubTasks);
    }
}

} // namespace

const SidePage::Traits &SidePage::traits(SidePageKind kind)
{
    static const Traits deleted { QStringLiteral("DeletedPage"), QStringLiteral("已删除"), QString(),
        QStringLiteral("deleted_task_"), QStringLiteral("恢复｜永删"), QStringLiteral("恢复 or 永久删除"),
        { kRestore, kForceDelete }, 1, true, false };
    static const Traits archived { QStringLiteral("ArchivedPage"), QStringLiteral("已归档"), QStringLiteral("归档"),
        QStringLiteral("archived_task_"), QStringLiteral("恢复｜删除"), QStringLiteral("恢复 or 删除"),
        { kRestore, kDelete }, 1, true, true };
    static const Traits completed { QStringLiteral("CompletedPage"), QStringLiteral("已完成"),
        QStringLiteral("完成"), QStringLiteral("completed_task_"), QStringLiteral("删除｜归档"),
        QStringLiteral("删除 or 归档"), { kDelete, kArchive }, 0, false, true };
    static const Traits deprecated { QStringLiteral("DeprecatedPage"), QStringLiteral("已放弃"),
        QStringLiteral("放弃"), QStringLiteral("deprecated_task_"), QStringLiteral("删除｜归档"),
        QStringLiteral("删除 or 归档"), { kDelete, kArchive }, 0, false, true };
    switch (kind) {
    case SidePageKind::deleted:
        return deleted;
    case SidePageKind::archived:
        return archived;
    case SidePageKind::completed:
        return completed;
    case SidePageKind::deprecated:
        break;
    }
    return deprecated;
}

SidePage::SidePage(SidePageKind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_traits(traits(kind))
    , m_stream(&streamOf(kind))
{
    setObjectName(m_traits.className);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SidePageTitleBar(m_traits.title, this));

    const QString prefix = m_traits.expansionPrefix;
    m_model = new SidePageModel([this](QDate day) { return dayTitle(day); },
        [prefix](QDate day) {
            return prefix + day.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        },
        [](const QString &key) { return globalProviderContainer().read(titleExpandedProvider).of(key).value(); },
        this);

    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);
    m_body->addWidget(new LoadingWidget(0, 24));

    m_list = new ProxyDropableReorderableListView(m_body);
    m_list->setObjectName(QStringLiteral("Memo_MyReorderableListView"));
    m_list->setModel(m_model);
    // Task rows are the task list's rows, in their trash form on the trash page; they unfold
    // their sub-tasks where sub-tasks are not rows of their own.
    TaskItemOptions taskOptions;
    taskOptions.inDeletedPage = kind == SidePageKind::deleted;
    taskOptions.showSub = kind == SidePageKind::deleted || kind == SidePageKind::archived
        || !globalProviderContainer().read(todoSettingProvider).value().subTodoFlatten;
    m_delegate = new SidePageDelegate(m_traits.batchText, *m_model, taskOptions, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setPadding(QMargins(16, 0, 16, 16));
    // Rows keep the order of the list; moves are not offered here.
    m_list->setOnReorder([](int, int) {});
    if (m_traits.hasKindSwitch) {
        m_list->setHeader(kindSwitch());
    }
    auto *footer = ToolkitTheme::label(QStringLiteral("~~~到底啦~~~"), &ThemeData::labelLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.5); });
    footer->setAlignment(Qt::AlignCenter);
    footer->setContentsMargins(0, 24, 0, 24);
    m_list->setFooter(footer);
    // Task rows open, complete, slide and offer their menu as in the task list; memo and note
    // rows open, slide (in the trash to restore or delete for good) and offer their own menu.
    // Every row opens its item's detail, in the trash too.
    if (taskOptions.showSub) {
        m_model->showSubTasks(globalProviderContainer().read(subTodoListControllerProvider));
    }
    m_input = new TaskRowInput(m_list->rowsView(), *m_model, *m_delegate->taskDelegate(), this,
        [this](const QModelIndex &index, const QPoint &pos, bool activated) {
            titleRowTapped(index, pos, activated);
        });
    m_input->setOnOpenFrom(
        [this](const TodoWithCategory &task, const QRect &origin) { openItem(task, origin); });
    m_input->setItemRows({ .activate =
                               [this](int row, const QRect &origin) {
                                   if (const TodoWithCategory *item = m_model->itemAt(row)) {
                                       openItem(*item, origin);
                                   }
                               },
        .menu =
            [this](int row, const QPoint &globalPos) {
                if (const TodoWithCategory *item = m_model->itemAt(row)) {
                    MemoNoteItemActions::showMenu(this, globalPos, *item, m_kind == SidePageKind::deleted);
                }
            } });
    m_input->keepPainterInStep();
    m_body->addWidget(m_list);

    m_emptyPage = new QWidget(m_body);
    auto *empty = new QVBoxLayout(m_emptyPage);
    empty->setContentsMargins(0, 8, 0, 0);
    if (m_traits.hasKindSwitch) {
        empty->addWidget(kindSwitch(), 0, Qt::AlignHCenter);
    }
    empty->addWidget(new EmptyWidget(QStringLiteral("空空如也")), 1);
    m_body->addWidget(m_emptyPage);

    if (m_traits.hasKindSwitch) {
        ListTabIndexNotifier &tab = globalProviderContainer().read(listTabIndexProvider);
        connect(&tab, &NotifierBase::changed, this, [this, &tab] {
            for (MyToggleSwitch *s : m_switches) {
                s->setCurrent(QVariant::fromValue(tab.value()));
            }
        });
    }
    connect(m_stream, &StreamStateBase::changed, this, &SidePage::follow);
    follow();
}

QWidget *SidePage::kindSwitch()
{
    ListTabIndexNotifier &tab = globalProviderContainer().read(listTabIndexProvider);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 4, 0, 8);
    auto *toggle = new MyToggleSwitch(MyToggleSwitchSize::small, QVariant::fromValue(tab.value()),
        { QVariant::fromValue<qint64>(0), QVariant::fromValue<qint64>(1), QVariant::fromValue<qint64>(2) },
        { QStringLiteral("待办"), QStringLiteral("小记"), QStringLiteral("笔记") },
        [&tab](const QVariant &value) { tab.setTabIndex(value.toLongLong()); }, holder);
    toggle->setObjectName(QStringLiteral("sidePageKindSwitch"));
    row->addWidget(toggle, 0, Qt::AlignHCenter);
    m_switches.append(toggle);
    return holder;
}

void SidePage::openItem(const TodoWithCategory &item, const QRect &origin)
{
    QWidget *window = this->window();
    const bool small = Responsive::isSmall(this);
    // On a small window this page is pushed and the detail opens over it, back returning here.
    // On a wider one it is a dialog over the lists, while the detail opens where every list
    // opens it: beside the list, or as the sliding page of a medium window, both under this
    // dialog. So the dialog makes way and the tapped item is what the user sees; the page keeps
    // its kind and days for the next time it is opened.
    if (!small) {
        PageUtil::closePage(this);
    }
    const TodoWithCategory shown = item;
    OpenDetailPageWrapper::openItem(
        window, shown, static_cast<CoreDataType>(shown.todo.type), small ? origin : QRect());
}

QString SidePage::dayTitle(QDate day) const
{
    MyTimeUtil::TaskStartTime t;
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    t.showYear = m_traits.showYear;
    return MyTimeUtil::coreDataTaskStartTime2Str(t) + m_traits.daySuffix;
}

void SidePage::follow()
{
    if (m_errorPage) {
        m_body->removeWidget(m_errorPage);
        m_errorPage->deleteLater();
        m_errorPage = nullptr;
    }
    if (!m_stream->error().isEmpty()) {
        m_errorPage = new MyErrorWidget(m_stream->error());
        m_body->addWidget(m_errorPage);
        m_body->setCurrentWidget(m_errorPage);
        return;
    }
    if (!m_stream->value()) {
        // The archive and trash keep the previous kind's groups until the new kind's arrive.
        const bool keep = m_traits.hasKindSwitch && m_body->currentWidget() != m_body->widget(0)
            && m_body->currentWidget() != m_errorPage;
        if (!keep) {
            m_body->setCurrentIndex(0);
        }
        return;
    }
    m_model->setGroups(*m_stream->value());
    m_body->setCurrentWidget(m_model->groups().isEmpty() ? m_emptyPage : static_cast<QWidget *>(m_list));
}

void SidePage::tapGroupTitle(int group, bool onBatchButton)
{
    if (group < 0 || group >= m_model->groups().size()) {
        return;
    }
    if (onBatchButton) {
        showBatchChoice(group);
        return;
    }
    TitleExpandedNotifier &flag = globalProviderContainer().read(titleExpandedProvider).of(m_model->expansionKeyOf(group));
    flag.setValue(!flag.value());
    m_model->refreshExpansion();
}

void SidePage::titleRowTapped(const QModelIndex &index, const QPoint &pos, bool activated)
{
    if (!index.data(SidePageModel::IsHeaderRole).toBool()) {
        return;
    }
    const QRect rect = m_list->rowsView()->visualRect(index);
    const bool onButton = !activated && TaskRowPainter::groupButtonRect(rect, m_delegate->titleOf(index)).contains(pos);
    // The bar is the title's; the space above it is the gap between the days.
    if (onButton || activated || pos.y() >= rect.bottom() - 39) {
        tapGroupTitle(index.data(SidePageModel::GroupRole).toInt(), onButton);
    }
}

void SidePage::showBatchChoice(int group)
{
    ListDialogOptions options;
    options.dangerousIndexList = { m_traits.dangerousChoice };
    const QDate day = m_model->groups().at(group).day;
    QPointer<SidePage> self(this);
    DialogUtil::showListDialog(
        this, m_traits.choices,
        [self, day](int choice) {
            if (!self) {
                return;
            }
            for (int g = 0; g < self->m_model->groups().size(); ++g) {
                if (self->m_model->groups().at(g).day == day) {
                    self->confirm(g, choice);
                    return;
                }
            }
        },
        m_traits.choiceTitle, options);
}

void SidePage::confirm(int group, int choice)
{
    if (choice < 0 || choice >= m_traits.choices.size()) {
        return;
    }
    const QString name = m_traits.choices.at(choice);
    const Confirmation c = confirmationOf(name);
    SimpleDialogOptions options;
    options.okText = c.title;
    options.cancelText = QStringLiteral("取消");
    options.isDangerous = c.dangerous;
    // The day's items as they were when the user chose, so a later delivery cannot change what
    // the confirmation was about.
    const QList<TodoWithCategory> rows = m_model->groups().at(group).todos;
    const bool archivePage = m_kind == SidePageKind::archived;
    options.onOk = [name, rows, archivePage] {
        const bool flatten = globalProviderContainer().read(todoSettingProvider).value().subTodoFlatten;
        runBatch(name, rows, archivePage, !flatten);
    };
    DialogUtil::showSimpleDialog(this, c.text, c.title, options);
}

} // namespace tarnwick
