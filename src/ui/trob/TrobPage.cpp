/*
 * Lays the board out as a fixed title bar over a single scroll area and wires the bar's two
 * buttons. Adding a key task runs through a static function that takes its tab and settings from
 * the global provider container, so it needs a parent widget for the picker but no page object.
 * The page itself keeps one piece of state, the flag that limits the tip's advance to one per page
 * object.
 */
#include "ui/trob/TrobPage.h"

#include "core/trob/TrobBoard.h"
#include "core/trob/TrobSetting.h"
#include "ui/lists/TaskRowActions.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/WindowMoveArea.h"
#include "ui/trob/TrobCenterWidget.h"
#include "ui/trob/TrobHeatMapWidget.h"
#include "ui/trob/TrobTipsWidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>

namespace tarnwick {

namespace {

// The button starts with an empty icon; the callback given to ToolkitTheme::follow fills it in,
// tinted with the theme's icon colour at the time it runs. Both captures are copies because the
// callback outlives this function.
SmallIconButton *trobBarButton(
    const QString &icon, const QString &tip, std::function<void()> onTap, QWidget *parent)
{
    auto *button = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); }, std::move(onTap), 36, parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIconSize(QSize(22, 22));
    ToolkitTheme::follow(button, [button, icon] {
        button->setIcon(IconUtil::icon(icon, ToolkitTheme::color(ToolkitTheme::data().paint.icon), 22));
    });
    return button;
}

} // namespace

TrobPage::TrobPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TrobPage"));
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("trobBar"));
    m_bar->setFixedHeight(56);
    moveWindowFromBar(m_bar);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(20, 0, 8, 0);
    bar->setSpacing(4);
    QLabel *title = ToolkitTheme::label(
        QStringLiteral("Trob"), &ThemeData::titleLarge,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.text); }, m_bar, 700);
    title->setWordWrap(false);
    bar->addWidget(title);
    bar->addStretch(1);
    m_add = trobBarButton(
        QStringLiteral("add"), QStringLiteral("添加Trob"), [this] { addKeyTask(this); }, m_bar);
    m_add->setObjectName(QStringLiteral("trobAddButton"));
    bar->addWidget(m_add);
    m_settings = trobBarButton(
        QStringLiteral("settings"), QStringLiteral("三只Trob设置"),
        [this] { PageUtil::openPage(this, QStringLiteral("trobsettingpage")); }, m_bar);
    m_settings->setObjectName(QStringLiteral("trobSettingsButton"));
    bar->addWidget(m_settings);
    bar->addWidget(new CenterPageWindowButtons(m_bar));

    // The content follows the viewport's width instead of scrolling sideways, so a widget added to
    // the column has to cope with a narrow window.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("trobScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("trobContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 0);
    column->setSpacing(16);
    m_tips = new TrobTipsWidget(content);
    column->addWidget(m_tips);
    m_center = new TrobCenterWidget(content);
    column->addWidget(m_center);
    m_heatMap = new TrobHeatMapWidget(content);
    column->addWidget(m_heatMap);
    // Room at the bottom so that the last rows are not covered by floating buttons.
    column->addSpacing(88);
    // The stretch takes the height left over in a tall window, so the cards stay at the top.
    column->addStretch(1);
    // QScrollArea::setWidget switches auto fill on for the widget it is given, so the content's
    // own call has to come after it or the background would be painted again.
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_scroll, 1);
}

void TrobPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event also comes when the page is shown again after being hidden; the flag keeps
    // those from moving the tip on a second time. It is set before the timer is queued, so two
    // quick shows still queue one advance.
    if (m_tipAdvanced) {
        return;
    }
    m_tipAdvanced = true;
    // Once the first frame is up: the next run shows the next tip; this one keeps its own.
    QTimer::singleShot(0, this, [] { TrobTips::advanceStoredTip(); });
}

void TrobPage::addKeyTask(QWidget *context)
{
    // The callback captures nothing, and the chosen tab and the settings are read when it runs,
    // not when the sheet opens.
    BottomSheetUtil::showTodoSelectDialog(
        context,
        [](std::optional<Todo> task) {
            if (!task) {
                return;
            }
            ProviderContainer &c = globalProviderContainer();
            TrobTypeNotifier &tab = c.read(trobTypeProvider);
            // The overdue tab is no period: the mark goes to the first period shown, and the board
            // turns to that tab so the new key task is seen where it went.
            const qint64 period = TrobBoard::periodForAdd(tab.value(), c.read(trobSettingProvider).value());
            // The order matters: the mark is made first, and a failed one leaves the tab as it is.
            // If the mark goes to period 1 while another tab is chosen, the board turns to 1; if 1
            // is chosen already, nothing is set.
            if (TaskRowActions::addTrob(*task, period) && period != tab.value()) {
                tab.setTrobType(period);
            }
        },
        QStringLiteral("选择Trob"), false);
}

} // namespace tarnwick
