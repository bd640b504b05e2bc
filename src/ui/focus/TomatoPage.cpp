#include "ui/focus/TomatoPage.h"

#include "core/base/ProviderContainer.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/focus/FocusHistoryLayoutNotifier.h"
#include "core/focus/FocusRingGeometry.h"
#include "core/focus/RestMessageNotifier.h"
#include "core/focus/TomatoController.h"
#include "core/tasks/CoreDataService.h"
#include "core/toolkit/RichTextUtil.h"
#include "ui/focus/CircleWidget.h"
#include "ui/focus/FocusCrossFade.h"
#include "ui/focus/FocusHistoryPage.h"
#include "ui/focus/HistoryDragDivider.h"
#include "ui/focus/WhiteNoiseWidget.h"
#include "ui/net/LoginCheckDialog.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/shell/RouteTable.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/ToolTipUtil.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>
#include <QTimer>
#include <QToolButton>

namespace tarnwick {

namespace {

// A round control of the focus page: an icon on a filled circle. A side control comes and goes
// by its presence (0 gone … 1 there): it narrows to nothing while it shrinks and fades about its
// centre, so the row closes up round the main control.
class FocusControlButton : public QToolButton
{
public:
    FocusControlButton(int iconSize, int padding, QWidget *parent)
        : QToolButton(parent)
        , m_iconSize(iconSize)
        , m_padding(padding)
    {
        setCursor(Qt::PointingHandCursor);
        resizeToPresence();
    }
    void setLook(const QString &icon, QColor fill, QColor ink)
    {
        m_icon = icon;
        m_fill = fill;
        m_ink = ink;
        update();
    }
    void setPadding(int padding)
    {
        if (padding != m_padding) {
            m_padding = padding;
            resizeToPresence();
        }
    }
    void setPresence(double presence)
    {
        m_presence = std::clamp(presence, 0.0, 1.0);
        resizeToPresence();
        setVisible(m_presence > 0);
        update();
    }
    double presence() const { return m_presence; }
    int fullSide() const { return m_iconSize + 2 * m_padding; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_presence);
        // The full control, scaled about the middle of what the row gives it now.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(m_presence, m_presence);
        p.translate(-fullSide() / 2.0, -fullSide() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawEllipse(QRectF(0, 0, fullSide(), fullSide()));
        const QPixmap pm = IconUtil::pixmap(m_icon, m_ink, m_iconSize, devicePixelRatioF());
        p.drawPixmap(m_padding, m_padding, m_iconSize, m_iconSize, pm);
    }

private:
    void resizeToPresence()
    {
        setFixedSize(static_cast<int>(std::lround(fullSide() * m_presence)), fullSide());
    }

    int m_iconSize;
    int m_padding;
    double m_presence = 1;
    QString m_icon;
    QColor m_fill;
    QColor m_ink;
};

// The task card: a tap anywhere on it chooses the task; its lines are cut to its width anew
// whenever that changes.
class FocusTaskCard : public QWidget
{
public:
    FocusTaskCard(std::function<void()> onTap, std::function<void()> onResize, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_onResize(std::move(onResize))
    {
        setObjectName(QStringLiteral("focusTaskCard"));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_onResize();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainerHigh));
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onResize;
};

FocusControlButton *asControl(QToolButton *b)
{
    return static_cast<FocusControlButton *>(b);
}

// An icon button of the timer's title bar.
QToolButton *focusBarButton(const QString &name, const QString &tip, std::function<void()> onClick, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(24, 24));
    QObject::connect(b, &QToolButton::clicked, parent, std::move(onClick));
    return b;
}

} // namespace

TomatoPage::TomatoPage(QWidget *parent)
    : QWidget(parent)
    , m_controller(globalProviderContainer().read(tomatoTimerControllerProvider))
{
    setObjectName(QStringLiteral("TomatoPage"));
    // The focus history at the left, its drag divider, then the timer.
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto &panelWidth = globalProviderContainer().read(focusHistoryPanelWidthProvider);
    m_historyPanel = new QWidget(this);
    m_historyPanel->setObjectName(QStringLiteral("focusHistoryPanel"));
    auto *panelLayout = new QVBoxLayout(m_historyPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new FocusHistoryPage(true, m_historyPanel));
    m_divider = new HistoryDragDivider([&panelWidth](double dx) { panelWidth.updateWidthBy(dx); }, this);
    m_timerArea = new QWidget(this);
    // The timer takes what the panel leaves; its contents never make the window wider (which
    // would in turn keep the panel from giving way on a small window).
    m_timerArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    root->addWidget(m_historyPanel);
    root->addWidget(m_divider);
    root->addWidget(m_timerArea, 1);
    connect(&panelWidth, &NotifierBase::changed, this, [this] {
        layoutHistory();
        layoutBody();
    });

    auto *outer = new QVBoxLayout(m_timerArea);
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->setContentsMargins(24, 12, 24, 24);
    outer->setSpacing(16);

    // Title bar: the type switch (stopped) or what runs; the settings button (stopped).
    auto *bar = new QHBoxLayout;
    m_titleBar = bar;
    bar->setSpacing(8);
    // The window's caption buttons sit over the top right corner.
    bar->setContentsMargins(0, 0, 136, 0);
    m_history = focusBarButton(QStringLiteral("focusHistoryButton"), QStringLiteral("专注记录"),
        [this] { openHistory(); }, this);
    bar->addWidget(m_history);
    // The switch and what runs cross-fade, as do the settings and the white-noise control.
    m_title = new FocusCrossFade(kCrossFadeMs, {}, this);
    auto *switcher = new QWidget(m_title);
    auto *switchRow = new QHBoxLayout(switcher);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(0);
    auto *group = new QButtonGroup(switcher);
    const QString labels[2] = { QStringLiteral("番茄钟"), QStringLiteral("正计时") };
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(labels[i], switcher);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(88, 34);
        group->addButton(b, i);
        switchRow->addWidget(b);
        m_typeButtons[i] = b;
    }
    switchRow->addStretch();
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { chooseType(id); });
    m_status = new QLabel(m_title);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_title->addChild(switcher);
    m_title->addChild(m_status);
    m_title->setFixedHeight(40);
    // The bar keeps the switch's room while a period runs.
    m_title->setMinimumWidth(switcher->sizeHint().width());
    bar->addWidget(m_title, 1);
    m_action = new FocusCrossFade(kCrossFadeMs, Qt::AlignRight | Qt::AlignVCenter, this);
    auto *stoppedActions = new QWidget(m_action);
    auto *stoppedRow = new QHBoxLayout(stoppedActions);
    stoppedRow->setContentsMargins(0, 0, 0, 0);
    stoppedRow->setSpacing(8);
    m_settings = focusBarButton(QStringLiteral("focusSettings"), QStringLiteral("专注设置"),
        [this] { PageUtil::openPage(this, RouteTable::nameOf(QStringLiteral("TomatoSettingPage"))); }, stoppedActions);
    stoppedRow->addWidget(m_settings);
    // Small windows reach the statistics from here, while stopped.
    m_stats = focusBarButton(QStringLiteral("focusStatistics"), QStringLiteral("统计"),
        [this] { PageUtil::openPage(this, RouteTable::nameOf(QStringLiteral("StatisticsSettingPage"))); }, stoppedActions);
    stoppedRow->addWidget(m_stats);
    m_whiteNoise = new WhiteNoiseWidget(m_action);
    m_action->addChild(stoppedActions);
    m_action->addChild(m_whiteNoise);
    bar->addWidget(m_action);
    outer->addLayout(bar);

    // The task card.
    m_taskCard = new FocusTaskCard([this] { chooseTask(); }, [this] { followTask(); }, this);
    m_taskCard->setFixedHeight(72);
    auto *card = new QHBoxLayout(m_taskCard);
    card->setContentsMargins(16, 10, 16, 10);
    card->setSpacing(12);
    m_taskIcon = new QLabel(m_taskCard);
    m_taskIcon->setFixedSize(28, 28);
    card->addWidget(m_taskIcon);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_taskTitle = new QLabel(m_taskCard);
    m_taskTitle->setTextFormat(Qt::PlainText);
    m_taskSubtitle = new QLabel(m_taskCard);
    m_taskSubtitle->setTextFormat(Qt::PlainText);
    lines->addWidget(m_taskTitle);
    lines->addWidget(m_taskSubtitle);
    card->addLayout(lines, 1);
    outer->addWidget(m_taskCard);

    // The ring and the controls.
    m_body = new QWidget(this);
    m_bodyLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_ring = new CircleWidget(m_controller, m_body);
    connect(m_ring, &CircleWidget::tapped, this, [this] { openImmersive(); });
    auto *controls = new QWidget(m_body);
    auto *controlRow = new QHBoxLayout(controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(24);
    m_skip = new FocusControlButton(24, 16, controls);
    m_skip->setObjectName(QStringLiteral("focusSkip"));
    m_main = new FocusControlButton(32, 24, controls);
    m_main->setObjectName(QStringLiteral("focusMain"));
    m_stop = new FocusControlButton(24, 16, controls);
    m_stop->setObjectName(QStringLiteral("focusStop"));
    m_skip->setToolTip(QStringLiteral("跳过"));
    m_stop->setToolTip(QStringLiteral("结束"));
    controlRow->addWidget(m_skip);
    controlRow->addWidget(m_main);
    controlRow->addWidget(m_stop);
    // The side controls come and go together.
    m_sideAnimation = new QVariantAnimation(this);
    m_sideAnimation->setDuration(kSideButtonsMs);
    m_sideAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_sideAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        asControl(m_skip)->setPresence(v.toDouble());
        asControl(m_stop)->setPresence(v.toDouble());
    });
    asControl(m_skip)->setPresence(0);
    asControl(m_stop)->setPresence(0);
    connect(m_skip, &QToolButton::clicked, this, [this] { pressSkip(); });
    connect(m_main, &QToolButton::clicked, this, [this] { pressMain(); });
    connect(m_stop, &QToolButton::clicked, this, [this] { pressStop(); });
    // The ring is sized from the area the body gets, once the page's layout has given it.
    m_body->installEventFilter(this);
    m_bodyLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_bodyLayout->addWidget(controls, 1, Qt::AlignCenter);
    outer->addWidget(m_body, 1);

    connect(&m_controller, &NotifierBase::changed, this, [this] { follow(); });
    auto &rest = globalProviderContainer().read(restMessageProvider);
    connect(&rest, &NotifierBase::changed, this, [this] { followTask(); });
    auto &bound = globalProviderContainer().read(currentFocusTodoIndexIdProvider);
    connect(&bound, &NotifierBase::changed, this, [this] { watchBoundTask(); });
    ToolkitTheme::follow(this, [this] { follow(); });
    watchBoundTask();
    layoutHistory();
}

TomatoPage::~TomatoPage() = default;

void TomatoPage::watchBoundTask()
{
    const QString id = globalProviderContainer().read(currentFocusTodoIndexIdProvider).value();
    m_taskQuery.reset();
    m_task.reset();
    m_taskError.clear();
    m_taskLoading = !id.isEmpty();
    if (!id.isEmpty()) {
        m_taskQuery = CoreDataService::instance().watchTodoWithCategory(id);
        m_taskQuery->listen(
            this,
            [this](const std::optional<TodoWithCategory> &task) {
                m_taskLoading = false;
                m_taskError.clear();
                m_task = task;
                followTask();
            },
            [this](const QString &error) {
                m_taskLoading = false;
                m_taskError = error;
                followTask();
            });
    }
    followTask();
}

void TomatoPage::followTask()
{
    if (!m_taskSubtitle) {
        return; // the card is still being built
    }
    const TomatoState &s = m_controller.value();
    const ColorScheme &scheme = ToolkitTheme::scheme();
    QString icon = QStringLiteral("task_off");
    QString title;
    QString subtitle;
    if (s.phase == TomatoPhase::resting) {
        const RestMessageState &hint = globalProviderContainer().read(restMessageProvider).value();
        icon = hint.icon == QStringLiteral("water") ? QStringLiteral("rest_water")
                                                    : QStringLiteral("rest_walk");
        title = hint.title;
        subtitle = hint.message;
    } else if (!m_taskError.isEmpty()) {
        title = QStringLiteral("专注");
        subtitle = m_taskError;
    } else if (m_taskLoading) {
        icon.clear();
    } else if (!m_task) {
        title = QStringLiteral("专注");
        subtitle = QStringLiteral("点此可选择专注任务");
    } else {
        title = m_task->todo.title;
        subtitle = RichTextUtil::getPlainTextFromQuillContent(m_task->todo.content).simplified();
        if (subtitle.isEmpty()) {
            subtitle = QStringLiteral("点此可更换专注任务");
        }
    }
    m_taskIcon->setPixmap(icon.isEmpty()
            ? QPixmap()
            : IconUtil::pixmap(icon, ToolkitTheme::color(scheme.onSurface), 28, devicePixelRatioF()));
    const int textWidth = std::max(80, m_taskCard->width() - 90);
    m_taskTitle->setText(m_taskTitle->fontMetrics().elidedText(title, Qt::ElideRight, textWidth));
    ToolTipUtil::setPlainToolTip(m_taskTitle, title);
    m_taskSubtitle->setText(m_taskSubtitle->fontMetrics().elidedText(subtitle, Qt::ElideRight, textWidth));
    m_taskTitle->setProperty("fullText", title);
    m_taskSubtitle->setProperty("fullText", subtitle);
    m_taskCard->setCursor(s.phase == TomatoPhase::working ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TomatoPage::follow()
{
    const TomatoState &s = m_controller.value();
    const ColorScheme &scheme = ToolkitTheme::scheme();
    const bool stopped = s.isStopped();
    m_title->setCurrent(stopped ? 0 : 1);
    m_action->setCurrent(stopped ? 0 : 1);
    m_typeButtons[static_cast<int>(s.type)]->setChecked(true);
    m_status->setText(titleText());
    QFont titleFont = m_status->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    m_status->setFont(titleFont);
    ToolkitTheme::setTextColor(m_status, ToolkitTheme::color(scheme.onSurface));
    for (int i = 0; i < 2; ++i) {
        const bool on = static_cast<int>(s.type) == i;
        m_typeButtons[i]->setStyleSheet(ToolkitTheme::switchHalfStyleSheet(i == 0, 17,
            ToolkitTheme::color(scheme.outline), on ? std::optional(ToolkitTheme::color(scheme.primary)) : std::nullopt,
            ToolkitTheme::color(on ? scheme.onPrimary : scheme.onSurface)));
    }
    m_stats->setVisible(Responsive::isSmall(this));
    m_settings->setIcon(
        IconUtil::icon(QStringLiteral("settings"), ToolkitTheme::color(scheme.onSurfaceVariant)));
    m_stats->setIcon(IconUtil::icon(QStringLiteral("stats_off"), ToolkitTheme::color(scheme.onSurfaceVariant)));
    m_history->setIcon(
        IconUtil::icon(QStringLiteral("history"), ToolkitTheme::color(scheme.onSurfaceVariant)));

    const QColor faint = ToolkitTheme::color(scheme.outline, 0.1);
    const QColor ink = ToolkitTheme::color(scheme.onSurface);
    const bool working = s.phase == TomatoPhase::working;
    asControl(m_skip)->setLook(
        s.type == TomatoType::forward ? QStringLiteral("restart") : QStringLiteral("skip"), faint, ink);
    asControl(m_stop)->setLook(QStringLiteral("stop"), faint, ink);
    asControl(m_main)->setLook(
        s.runningState == TomatoRunningState::running ? QStringLiteral("pause") : QStringLiteral("play"),
        ToolkitTheme::color(working ? scheme.primary : scheme.outline),
        ToolkitTheme::color(working ? scheme.onPrimary : scheme.surface));
    m_main->setToolTip(s.runningState == TomatoRunningState::running ? QStringLiteral("暂停")
            : s.runningState == TomatoRunningState::paused           ? QStringLiteral("继续")
                                                                     : QStringLiteral("开始"));
    showSideButtons(!stopped);
    m_ring->update();
    followTask();
}

QString TomatoPage::titleText() const
{
    const TomatoState &s = m_controller.value();
    if (s.isStopped()) {
        return s.type == TomatoType::tomato ? QStringLiteral("番茄钟") : QStringLiteral("正计时");
    }
    if (s.type == TomatoType::forward) {
        return QStringLiteral("正计时专注中");
    }
    return s.phase == TomatoPhase::working ? QStringLiteral("番茄钟专注中") : QStringLiteral("番茄钟休息中");
}

QString TomatoPage::taskTitle() const
{
    return m_taskTitle->property("fullText").toString();
}

QString TomatoPage::taskSubtitle() const
{
    return m_taskSubtitle->property("fullText").toString();
}

bool TomatoPage::historyPanelShown() const
{
    return !m_historyPanel->isHidden();
}

bool TomatoPage::historyButtonShown() const
{
    return !m_history->isHidden();
}

bool TomatoPage::whiteNoiseShown() const
{
    return m_action->current() == 1;
}

bool TomatoPage::statisticsButtonShown() const
{
    return m_action->current() == 0 && !m_stats->isHidden();
}

QVariantAnimation *TomatoPage::titleFade() const
{
    return m_title->animation();
}

QVariantAnimation *TomatoPage::actionFade() const
{
    return m_action->animation();
}

void TomatoPage::showSideButtons(bool shown)
{
    if (shown == m_sideShown) {
        return;
    }
    m_sideShown = shown;
    const double target = shown ? 1.0 : 0.0;
    m_sideAnimation->stop();
    if (!isVisible()) {
        asControl(m_skip)->setPresence(target);
        asControl(m_stop)->setPresence(target);
        return;
    }
    // From wherever a turn half way left them.
    m_sideAnimation->setStartValue(asControl(m_skip)->presence());
    m_sideAnimation->setEndValue(target);
    m_sideAnimation->start();
}

void TomatoPage::applyControlPaddings()
{
    // A window smaller than 500 × 500 gives the controls less room round their icons.
    const bool tiny = Responsive::isOutsideScreen(this);
    asControl(m_skip)->setPadding(tiny ? 12 : 16);
    asControl(m_stop)->setPadding(tiny ? 12 : 16);
    asControl(m_main)->setPadding(tiny ? 16 : 24);
}

int TomatoPage::timerMinimumWidth() const
{
    // The title bar in full (the type switch, a button, the caption buttons' room) beside the
    // page's margins: the timer never gets less, so nothing of it is cut. The bar is measured
    // afresh: what was shown or hidden in it a moment ago is not yet in the sizes it keeps until
    // the window lays it out.
    m_titleBar->invalidate();
    const QMargins outer = m_timerArea->layout()->contentsMargins();
    return outer.left() + outer.right() + m_titleBar->sizeHint().width();
}

void TomatoPage::layoutHistory()
{
    // Narrow portrait windows open the history as a page of its own instead of the panel.
    const bool panel = !(Responsive::isSmall(this) && Responsive::isPortrait(this));
    m_historyPanel->setVisible(panel);
    m_divider->setVisible(panel);
    m_history->setVisible(!panel);
    m_stats->setVisible(Responsive::isSmall(this));
    m_action->updateGeometry();
    // The panel keeps its chosen width where the window has room for it beside the timer, and
    // gives way where it has not (the chosen width stays for wider windows).
    const int chosen = static_cast<int>(globalProviderContainer().read(focusHistoryPanelWidthProvider).value());
    const int room = width() - HistoryDragDivider::kWidth - timerMinimumWidth();
    m_historyPanel->setFixedWidth(std::max(0, std::min(chosen, room)));
}

void TomatoPage::openHistory()
{
    const QPointer<TomatoPage> self(this);
    const bool signedIn = LoginCheckDialog::checkLoginForFocusHistory(this, [self] {
        // After a sign-in the dialog led to: open the history once the page is shown again.
        QTimer::singleShot(0, self, [self] {
            if (self && self->isVisible()) {
                PageUtil::openPage(self, QStringLiteral("focusHistory"));
            }
        });
    });
    if (signedIn) {
        PageUtil::openPage(this, QStringLiteral("focusHistory"));
    }
}

bool TomatoPage::sideButtonsShown() const
{
    return m_sideShown;
}

void TomatoPage::pressMain()
{
    switch (m_controller.value().runningState) {
    case TomatoRunningState::running:
        m_controller.pause();
        break;
    case TomatoRunningState::paused:
        m_controller.resume();
        break;
    case TomatoRunningState::stopped:
        m_controller.start();
        break;
    }
}

void TomatoPage::pressSkip()
{
    const TomatoState &s = m_controller.value();
    if (s.isStopped()) {
        return;
    }
    if (s.type == TomatoType::forward) {
        m_controller.reset();
    } else if (s.phase == TomatoPhase::resting) {
        m_controller.switchToWorkAndReset();
    } else {
        m_controller.switchToRestAndReset();
    }
}

void TomatoPage::pressStop()
{
    if (!m_controller.value().isStopped()) {
        m_controller.stopAndSwitchToWork();
    }
}

void TomatoPage::chooseType(int position)
{
    if (m_controller.value().isStopped()) {
        m_controller.setTimerType(position == 0 ? TomatoType::tomato : TomatoType::forward);
    }
}

void TomatoPage::chooseTask()
{
    if (m_controller.value().phase != TomatoPhase::working) {
        return;
    }
    BottomSheetUtil::showTodoSelectDialog(this, [](std::optional<Todo> chosen) {
        globalProviderContainer()
            .read(currentFocusTodoIndexIdProvider)
            .setTodoIndexId(chosen ? chosen->todoIndexId : QString());
    });
}

void TomatoPage::openImmersive()
{
    if (m_controller.value().runningState != TomatoRunningState::running) {
        return;
    }
    if (Navigator *nav = Navigator::root()) {
        nav->pushNamed(RouteTable::nameOf(QStringLiteral("ImmersiveFocusPage")));
    }
}

void TomatoPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutHistory();
    layoutBody();
    followTask();
}

void TomatoPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window may have changed its width class while another tab showed: the page comes back
    // at its old size, without a resize to lay it out for the window it now is in.
    layoutHistory();
    layoutBody();
}

bool TomatoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize) {
        layoutBody();
    }
    return QWidget::eventFilter(watched, event);
}

void TomatoPage::layoutBody()
{
    applyControlPaddings();
    const QSize area = m_body->size().isEmpty() ? size() : m_body->size();
    const QSizeF window = size();
    const bool portrait = window.height() >= window.width();
    const bool tall = area.height() > area.width();
    m_bodyLayout->setDirection(tall ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The ring is measured in the area the history panel leaves to the timer.
    const QSizeF timer = m_historyPanel->isHidden()
        ? window
        : QSizeF(window.width() - m_historyPanel->width() - HistoryDragDivider::kWidth, window.height());
    // In the small width class in landscape the ring gives way to the time alone.
    const bool textOnly = Responsive::isSmall(this) && !portrait;
    m_ring->setTextOnly(textOnly);
    if (textOnly) {
        m_ring->setPreferredSize(QSize(std::max(120, area.width() / 2), std::max(60, std::min(area.height(), 120))));
        return;
    }
    // A column (the area taller than wide, also beside the panel in a landscape window) has the
    // controls under the ring, not beside it: it is measured as in a portrait window. The ring
    // never leaves the area: the controls (80 high, or 3 × 80 wide with their gaps) keep their room.
    const double r = FocusRingGeometry::radius(timer, portrait || tall);
    const int room = tall ? std::min(area.width(), area.height() - 96) : std::min(area.height(), area.width() - 320);
    const int side = std::max(120, std::min(static_cast<int>(2 * r), room));
    m_ring->setPreferredSize(QSize(side, side));
}

} // namespace tarnwick
