/*
 * Shows the tasks in four quadrants, as a grid of cards or, on a compact window, as pages to
 * swipe. TaskFourQuadrantsWidget builds its whole body anew when the window turns compact or wide
 * or when the shown list changes, with one QuadrantWidget per quadrant. Each card has its own
 * TaskRowsModel on its quadrant's stream, and the model's stateChanged leads to refreshState,
 * which brings the card's stack of pages up to date. Two ways lead out of a card: the header row
 * opens the quadrant's page, and the "+" presets the pending entry and opens the input page.
 */
#include "ui/lists/TaskFourQuadrantsWidget.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/QuadrantPreset.h"
#include "core/lists/TaskQuadrantStream.h"
#include "core/lists/TaskRowsModel.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/ListFilterHeader.h"
#include "ui/lists/ListStatePages.h"
#include "ui/lists/QuadrantPageView.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
constexpr int kQuadrantHeaderHeight = 44;
constexpr double kCardRadius = 16;

// A card's header row: the number badge, the title and the "+" button. The row is one tap target
// as a whole: a tint while the pointer is over it, a stronger one while it is held down, both
// within the card's rounded top; it opens the quadrant's page only when the press and the
// release are both on it.
class QuadrantHeader : public QWidget
{
public:
    QuadrantHeader(int quadrant, bool compact, std::function<void()> onOpen, QWidget *parent)
        : QWidget(parent)
        , m_quadrant(quadrant)
        , m_compact(compact)
        , m_onOpen(std::move(onOpen))
    {
        setObjectName(QStringLiteral("quadrantHeader"));
        setFixedHeight(kQuadrantHeaderHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = ToolkitTheme::scheme();
        p.setPen(Qt::NoPen);
        if (m_down || m_hover) {
            p.setBrush(ToolkitTheme::color(scheme.onSurface, m_down ? 0.12 : 0.05));
            // Rounded like the card's top; the bottom corners fall outside the row.
            p.drawRoundedRect(QRectF(0, 0, width(), height() + kCardRadius), kCardRadius, kCardRadius);
        }
        const QColor color = QuadrantInfo::colorOf(m_quadrant);
        // The badge is centred in the 44 px row: a diameter of 22 puts its top at y = 11.
        const int diameter = m_compact ? 18 : Responsive::isSmall(this) ? 20 : 22;
        const QRectF badge(12, (height() - diameter) / 2.0, diameter, diameter);
        p.setBrush(color);
        p.drawEllipse(badge);
        QFont condensed = ToolkitTheme::font(ToolkitTheme::data().labelLarge, 700);
        condensed.setStretch(QFont::Condensed);
        p.setFont(condensed);
        p.setPen(ToolkitTheme::color(scheme.surface));
        p.drawText(badge, Qt::AlignCenter, QString::number(m_quadrant));
        p.setFont(ToolkitTheme::font(ToolkitTheme::data().titleSmall, 700));
        p.setPen(color);
        // The 60 px taken off keep the title clear of the "+" button. With a 22 px badge the text
        // runs from x = 42 to width - 52, and the 34 px button begins at width - 42.
        p.drawText(QRectF(badge.right() + 8, 0, width() - badge.right() - 60, height()), Qt::AlignVCenter,
            QuadrantInfo::of(m_quadrant).title);
    }
    void resizeEvent(QResizeEvent *) override
    {
        // The button is in no layout, so it is placed by hand here. QuadrantWidget adds it to the
        // header after construction, hence the test for null.
        if (auto *add = findChild<QToolButton *>(QStringLiteral("quadrantAdd"))) {
            const int size = Responsive::isSmall(this) ? 32 : 34;
            add->setGeometry(width() - 8 - size, (height() - size) / 2, size, size);
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The "+" is a child button that takes its own left clicks, so adding a task does not open
        // the quadrant's page as well.
        if (event->button() == Qt::LeftButton) {
            m_pressed = true;
            setDown(true);
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Qt keeps sending moves to the pressed widget when the pointer has left it, so the tint
        // goes when the pointer slides off and comes back when it returns.
        if (m_pressed) {
            setDown(rect().contains(event->position().toPoint()));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        // Worked out before m_pressed is cleared. The held state is reset before the callback
        // runs, so the row is not left looking pressed when the page opens.
        const bool open = m_pressed && rect().contains(event->position().toPoint());
        m_pressed = false;
        setDown(false);
        if (open) {
            m_onOpen();
        }
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hover = false;
        update();
    }

private:
    void setDown(bool down)
    {
        // Moves arrive in quick succession while the button is held, so a repaint is asked for
        // only when the state really changes.
        if (down != m_down) {
            m_down = down;
            update();
        }
    }

    int m_quadrant;
    bool m_compact;
    std::function<void()> m_onOpen;
    bool m_hover = false;
    // A left press that began on the row, and whether the pointer is still over it.
    bool m_pressed = false;
    bool m_down = false;
};

} // namespace

// The number returned lies between 1 and 4 whatever comes in, because everything other than 2, 3
// and 4 ends in the default case as quadrant 1.
QuadrantInfo QuadrantInfo::of(int quadrant)
{
    switch (QuadrantPreset::normalizedQuadrant(quadrant)) {
    case 2:
        return { 2, QStringLiteral("重要但不紧急"), QStringLiteral("规划后做") };
    case 3:
        return { 3, QStringLiteral("紧急但不重要"), QStringLiteral("有空做或交给他人") };
    case 4:
        return { 4, QStringLiteral("不重要不紧急"), QStringLiteral("有空再做") };
    default:
        return { 1, QStringLiteral("重要且紧急"), QStringLiteral("立刻去做") };
    }
}

// Reads the theme at each call, so a caller that paints again after a theme change gets the new
// colour without keeping one.
QColor QuadrantInfo::colorOf(int quadrant)
{
    const ExtraColors &c = ToolkitTheme::data().extraColors;
    switch (QuadrantPreset::normalizedQuadrant(quadrant)) {
    case 2:
        return QColor::fromRgba(c.quadrant2);
    case 3:
        return QColor::fromRgba(c.quadrant3);
    case 4:
        return QColor::fromRgba(c.quadrant4);
    default:
        return QColor::fromRgba(c.quadrant1);
    }
}

void openEntryForQuadrant(QWidget *context, int quadrant)
{
    auto &c = globalProviderContainer();
    InputtingCoreDataNotifier &entry = c.read(inputtingCoreDataProvider);
    const TodoSetting setting = c.read(todoSettingProvider).value();
    // The preset is worked out from the entry's present value, the important levels in the
    // settings and today's date. It is stored before the page opens, so that the page finds it in
    // place.
    entry.setNewCoreData(QuadrantPreset::apply(
        entry.value(), quadrant, setting.quadrantImportantLevels, Clock::instance().now().date()));
    PageUtil::openPage(context, PageUtil::kInputRouteName);
}

QuadrantWidget::QuadrantWidget(int quadrant, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_quadrant(QuadrantPreset::normalizedQuadrant(quadrant))
    , m_compact(compact)
{
    auto &c = globalProviderContainer();
    // The quadrant number is part of the prefix: card 2 gets "quadrant_widget_item_2_", which
    // differs from that of the other three cards.
    m_model = new TaskRowsModel(c.read(taskQuadrantStreamProvider).of(m_quadrant), c.read(coreDataOperationsProvider),
        QStringLiteral("quadrant_widget_item_%1_").arg(m_quadrant), this);
    m_model->showSubTasks(c.read(subTodoListControllerProvider));
    // Without a cursor of its own a widget shows its parent's; the header sets the hand for
    // itself.
    setCursor(Qt::ArrowCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QuadrantHeader(m_quadrant, m_compact, [this] { openQuadrantPage(); }, this);
    column->addWidget(m_header);

    auto *add = new QToolButton(m_header);
    add->setAutoRaise(true);
    add->setToolTip(QStringLiteral("添加"));
    add->setAccessibleName(QStringLiteral("添加到") + QuadrantInfo::of(m_quadrant).title);
    // The colour is drawn into the icon, so a new theme needs a new icon and not just a repaint.
    ToolkitTheme::follow(add, [add] {
        add->setIcon(IconUtil::icon(QStringLiteral("add"), ToolkitTheme::color(ToolkitTheme::scheme().onSurface), 20));
    });
    add->setIconSize(QSize(20, 20));
    // QuadrantHeader::resizeEvent finds the button by this name, so the two strings must stay
    // equal or the button is no longer placed.
    add->setObjectName(QStringLiteral("quadrantAdd"));
    connect(add, &QToolButton::clicked, this, &QuadrantWidget::addTask);

    auto *pages = new QWidget(this);
    // The order of the addWidget calls below fixes the numbers page() returns: loading 0, error 1,
    // motto 2, rows 3. A page put in between would shift those after it.
    m_stack = new QStackedLayout(pages);
    auto *loading = new LoadingWidget(0, 16);
    m_stack->addWidget(loading);
    m_errorPage = new QWidget;
    m_errorPage->setLayout(new QVBoxLayout);
    m_stack->addWidget(m_errorPage);
    auto *motto = ToolkitTheme::label(QuadrantInfo::of(m_quadrant).motto, &ThemeData::labelLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().onBackground, 0.3); });
    motto->setAlignment(Qt::AlignCenter);
    // The bottom margin takes 16 px off the area the text is centred in, which lifts the motto 8
    // px above the middle.
    motto->setContentsMargins(0, 0, 0, 16);
    m_stack->addWidget(motto);
    m_list = new ProxyDropableReorderableListView;
    m_list->setModel(m_model);
    TaskItemOptions options;
    options.itemType = TaskItemWidgetType::small;
    options.color = QColor(Qt::transparent);
    options.showContent = false;
    options.showCategory = false;
    options.slidable = false;
    // A quadrant card's rows have no group to close: its last row's hover and press are square too.
    options.isLast = false;
    m_delegate = new TaskItemDelegate(*m_model, options, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setPadding(QMargins(0, 0, 0, 16));
    m_list->setOnReorder([](int from, int to) {
        LogUtil::d(QStringLiteral("oldIndex: %1, newIndex: %2").arg(from).arg(to));
    });
    // Comes after the model and the delegate because it takes both by reference, along with the
    // view that shows the rows.
    m_input = new TaskRowInput(m_list->rowsView(), *m_model, *m_delegate, this);
    m_input->keepPainterInStep();
    m_stack->addWidget(m_list);
    column->addWidget(pages, 1);

    connect(m_model, &TaskRowsModel::stateChanged, this, &QuadrantWidget::refreshState);
    ToolkitTheme::follow(this, [this] {
        update();
        m_header->update();
    });
    // The stream may have delivered before stateChanged was connected, so the first state is read
    // here and not waited for.
    refreshState();
}

int QuadrantWidget::page() const
{
    return m_stack->currentIndex();
}

void QuadrantWidget::refreshState()
{
    if (showListState(m_stack, m_errorPage, 60, m_model->isLoading(), m_model->errorText(), m_model->tasks().isEmpty())
        == ListPage::rows) {
        // The viewport may have no width before the first layout; the card's own width stands in
        // until then.
        const int width = m_list->rowsView()->viewport()->width();
        m_delegate->setRowWidth(width > 0 ? width : this->width());
    }
}

void QuadrantWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().surface));
    // The card paints its own background, so what lies behind it shows at the rounded corners.
    p.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
}

void QuadrantWidget::openQuadrantPage()
{
    const QuadrantInfo info = QuadrantInfo::of(m_quadrant);
    // The page's parameters travel as strings. The colour is its 32-bit ARGB value in decimal, so
    // opaque pure red would be "4294901760"; this is beyond a signed 32-bit integer and has to be
    // read back as unsigned.
    PageUtil::openPage(this, QStringLiteral("quadrantpage"),
        { { QStringLiteral("quadrantIndex"), QString::number(info.number) }, { QStringLiteral("title"), info.title },
            { QStringLiteral("content"), info.motto },
            { QStringLiteral("color"), QString::number(QuadrantInfo::colorOf(m_quadrant).rgba()) } });
}

void QuadrantWidget::addTask()
{
    openEntryForQuadrant(this, m_quadrant);
}

TaskFourQuadrantsWidget::TaskFourQuadrantsWidget(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The path header is built from the current show-what value, so a change of it needs a new
    // body.
    connect(&globalProviderContainer().read(currentShowWhatProvider), &NotifierBase::changed, this,
        &TaskFourQuadrantsWidget::rebuild);
    // Must be set before rebuild, which chooses between grid and pages by it. Later resizes are
    // compared with this value.
    m_compact = Responsive::isOutsideScreen(this);
    rebuild();
}

// Quadrants count from 1 and the list from 0. A number outside 1 to 4 gives null.
QuadrantWidget *TaskFourQuadrantsWidget::card(int quadrant) const
{
    return quadrant >= 1 && quadrant <= m_cards.size() ? m_cards.at(quadrant - 1).data() : nullptr;
}

void TaskFourQuadrantsWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (Responsive::isOutsideScreen(this) != m_compact) {
        m_compact = !m_compact;
        // rebuild deletes the whole body, so it waits for the event loop and does not run in the
        // middle of a resize. The flag is turned over at once, so further resizes on the same side
        // of the limit queue nothing more, and the queued call uses the flag as it stands when it
        // runs.
        QMetaObject::invokeMethod(this, &TaskFourQuadrantsWidget::rebuild, Qt::QueuedConnection);
    }
}

void TaskFourQuadrantsWidget::rebuild()
{
    // Takes the cards, the header and the page view with it, as they are all below the body. On
    // the first call the pointer is null and the delete does nothing.
    delete m_body;
    m_cards.clear();
    m_pageView = nullptr;
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_compact) {
        // The builder can return null; then the 8 px above the header are left out too.
        if (QWidget *header = ListFilterHeader::build(
                globalProviderContainer().read(currentShowWhatProvider).value(), false, m_body)) {
            column->addSpacing(8);
            column->addWidget(header);
        }
        auto *grid = new QGridLayout;
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setSpacing(8);
        for (int q = 1; q <= 4; ++q) {
            auto *card = new QuadrantWidget(q, false, m_body);
            m_cards.append(card);
            // Fills the grid row by row: quadrants 1 and 2 are on top, and quadrant 3 gets row 1,
            // column 0.
            grid->addWidget(card, (q - 1) / 2, (q - 1) % 2);
        }
        // Equal stretches share the room evenly between the cards, however many tasks each one
        // holds.
        grid->setRowStretch(0, 1);
        grid->setRowStretch(1, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        column->addLayout(grid, 1);
    } else {
        auto *pager = new QuadrantPageView(m_body);
        pager->setObjectName(QStringLiteral("quadrantPageView"));
        for (int q = 1; q <= 4; ++q) {
            auto *page = new QWidget;
            auto *pad = new QVBoxLayout(page);
            pad->setContentsMargins(8, 8, 8, 8);
            auto *card = new QuadrantWidget(q, true, page);
            pad->addWidget(card);
            m_cards.append(card);
            pager->addPage(page);
        }
        // The quadrant the user swiped to stays shown through rebuilds and changes of size.
        pager->setCurrentPage(m_compactPage);
        // Connected only after the pages are added and the old one is shown again, so no signal
        // from those steps can overwrite m_compactPage. The value counts from 0: page 2 is
        // quadrant 3.
        connect(
            pager, &QuadrantPageView::currentPageChanged, this, [this](int page) { m_compactPage = page; });
        m_pageView = pager;
        column->addWidget(pager, 1);
    }
    m_layout->addWidget(m_body);
}

} // namespace tarnwick
