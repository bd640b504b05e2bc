/*
 * Builds the page of one quadrant: an app bar above a stack of loading, error, empty and list
 * pages. The model reads the quadrant's stream, and its stateChanged signal runs refreshState(),
 * which picks the page and gives the delegate its row width. A change of the selected filter runs
 * rebuildHeaders(), which remakes the header of the list and that of the empty page. The
 * constructor calls both once by hand, after the widgets they touch exist.
 */
#include "ui/lists/QuadrantPage.h"

#include "core/base/LogUtil.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/QuadrantPreset.h"
#include "core/lists/TaskQuadrantStream.h"
#include "core/lists/TaskRowsModel.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/ListBarButton.h"
#include "ui/lists/ListFilterHeader.h"
#include "ui/lists/ListStatePages.h"
#include "ui/lists/TaskFourQuadrantsWidget.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/AppBarRightCloseWidget.h"
#include "ui/toolkit/CaptionRoom.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// Gives null when the filter header has nothing for the current selection, so callers must allow
// for a missing header. The inner widget is built without a parent and gets the box as its parent
// when the layout takes it.
QWidget *headerFor(QWidget *parent)
{
    QWidget *inner
        = ListFilterHeader::build(globalProviderContainer().read(currentShowWhatProvider).value(), true, nullptr);
    if (!inner) {
        return nullptr;
    }
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("quadrant_page_header"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 8, 0, 8);
    l->addWidget(inner);
    return box;
}

} // namespace

// The number is normalized once, here; the stream, the row names and the add button then use
// m_quadrant, so they cannot disagree about the quadrant.
QuadrantPage::QuadrantPage(int quadrantIndex, QString title, QString content, QWidget *parent)
    : QWidget(parent)
    , m_quadrant(QuadrantPreset::normalizedQuadrant(quadrantIndex))
    , m_title(std::move(title))
    , m_content(std::move(content))
{
    auto &c = globalProviderContainer();
    m_model = new TaskRowsModel(c.read(taskQuadrantStreamProvider).of(m_quadrant), c.read(coreDataOperationsProvider),
        QStringLiteral("quadrant_page_item_%1_").arg(m_quadrant), this);
    m_model->showSubTasks(c.read(subTodoListControllerProvider));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // App bar: back (small windows), title, add, settings, close.
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    // Shown on small windows only, where the page is a route of its own (see resizeEvent).
    m_back = listBarButton(QStringLiteral("right"), QStringLiteral("返回"), bar);
    ToolkitTheme::follow(m_back, [this] {
        // The back arrow is the "right" icon flipped left to right. The flip is done on a QImage
        // because QPixmap offers no mirroring, and it sits in the callback so that a new colour is
        // flipped too.
        const QImage arrow = IconUtil::pixmap(QStringLiteral("right"), ToolkitTheme::color(ToolkitTheme::scheme().onSurface), 22,
            devicePixelRatioF()).toImage();
        m_back->setIcon(QIcon(QPixmap::fromImage(arrow.mirrored(true, false))));
    });
    m_back->setVisible(false);
    connect(m_back, &QToolButton::clicked, this, [this] { PageUtil::closePage(this); });
    markAsLeaveControl(m_back);
    row->addWidget(m_back);
    QLabel *titleLabel = ToolkitTheme::label(m_title, &ThemeData::titleLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, bar);
    row->addWidget(titleLabel, 1);
    QToolButton *add = listBarButton(QStringLiteral("add"), QStringLiteral("添加"), bar);
    add->setObjectName(QStringLiteral("quadrantPageAdd"));
    connect(add, &QToolButton::clicked, this, &QuadrantPage::handleAddTask);
    row->addWidget(add);
    QToolButton *settings = listBarButton(QStringLiteral("settings"), QStringLiteral("设置"), bar);
    connect(settings, &QToolButton::clicked, this, [this] { PageUtil::openPage(this, QStringLiteral("todosettingpage")); });
    row->addWidget(settings);
    row->addWidget(new AppBarRightCloseWidget(bar));
    CaptionRoom::addTo(bar);
    column->addWidget(bar);

    auto *pages = new QWidget(this);
    // The order of the addWidget calls on this stack fixes the numbers page() returns: loading 0,
    // error 1, empty 2, list 3. Inserting a page between them would shift the later ones.
    m_stack = new QStackedLayout(pages);
    m_stack->addWidget(new LoadingWidget(0, 24));
    m_errorPage = new QWidget;
    m_errorPage->setLayout(new QVBoxLayout);
    m_stack->addWidget(m_errorPage);
    m_emptyPage = new QWidget;
    auto *emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives this widget the spare height, so a header inserted above it stays at
    // its own height.
    emptyColumn->addWidget(new EmptyWidget(QStringLiteral("此分类下无待办"), m_content, 0, 100), 1);
    m_stack->addWidget(m_emptyPage);

    m_list = new ProxyDropableReorderableListView;
    m_list->setModel(m_model);
    TaskItemOptions options;
    options.showContent = std::nullopt;
    // The rows stand square at every corner: the page is no group card to close.
    options.isLast = false;
    // The delegate refers to the model, and the row input below refers to the list's view, the
    // model and the delegate, so they are made in this order.
    m_delegate = new TaskItemDelegate(*m_model, options, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setPadding(QMargins(16, 0, 16, 16));
    auto *footer = ToolkitTheme::label(QStringLiteral("~~~到底啦~~~"), &ThemeData::labelLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onBackground, 0.5); });
    footer->setObjectName(QStringLiteral("quadrant_page_footer"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setContentsMargins(0, 24, 0, 24);
    m_list->setFooter(footer);
    // A move request is only logged; the rows keep the order the model gives them.
    m_list->setOnReorder([](int from, int to) {
        LogUtil::d(QStringLiteral("oldIndex: %1, newIndex: %2").arg(from).arg(to));
    });
    m_input = new TaskRowInput(m_list->rowsView(), *m_model, *m_delegate, this);
    // The rows are laid out for the width the list shows them at, also when that width comes
    // after the rows (a page whose quadrant was loaded already, opened in a dialog).
    m_input->keepPainterInStep();
    m_stack->addWidget(m_list);
    column->addWidget(pages, 1);

    connect(m_model, &TaskRowsModel::stateChanged, this, &QuadrantPage::refreshState);
    connect(&c.read(currentShowWhatProvider), &NotifierBase::changed, this, &QuadrantPage::rebuildHeaders);
    rebuildHeaders();
    // The quadrant's stream may have been loaded before this page was made, in which case no
    // stateChanged need follow to leave the loading page.
    refreshState();
}

void QuadrantPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_back->setVisible(Responsive::isSmall(this));
}

int QuadrantPage::page() const
{
    return m_stack->currentIndex();
}

void QuadrantPage::refreshState()
{
    if (showListState(m_stack, m_errorPage, 100, m_model->isLoading(), m_model->errorText(), m_model->tasks().isEmpty())
        == ListPage::rows) {
        // Before the first layout the viewport may have no width yet. The page's width less 32,
        // the two side paddings of 16, then stands in: a page 400 wide gives rows of 368.
        const int width = m_list->rowsView()->viewport()->width();
        m_delegate->setRowWidth(width > 0 ? width : this->width() - 32);
    }
}

void QuadrantPage::rebuildHeaders()
{
    // The list and the empty page each get a header of their own, since one widget cannot have two
    // parents.
    m_list->setHeader(headerFor(nullptr));
    // Deleting the old header also takes it out of the empty page's layout. On the first call the
    // pointer is null, which delete accepts; later it may be null because the last selection had
    // no header.
    delete m_emptyHeader;
    m_emptyHeader = headerFor(m_emptyPage);
    if (m_emptyHeader) {
        // Index 0 puts the header above the empty text. The cast relies on the constructor having
        // given m_emptyPage a QVBoxLayout, so another layout type there must be matched here.
        static_cast<QVBoxLayout *>(m_emptyPage->layout())->insertWidget(0, m_emptyHeader);
    }
}

void QuadrantPage::handleAddTask()
{
    // The quadrant the page lists: a page opened with a number outside 1 to 4 lists and adds
    // to quadrant 1.
    openEntryForQuadrant(this, m_quadrant);
}

} // namespace tarnwick
