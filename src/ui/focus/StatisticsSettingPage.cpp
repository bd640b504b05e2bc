/*
 * Runs the statistics page: a title bar over a stack that shows either six cards or a sign-in
 * prompt. m_state holds the chosen periods, the last accepted reply and which request is the
 * latest. A handler changes m_state, then calls refresh to redraw from it at once and fetch to ask
 * the server; getData passes an accepted reply to m_state and refreshes again. The cards are built
 * once, and placeCards deals them into one, two or three columns by the window's width.
 */
#include "ui/focus/StatisticsSettingPage.h"

#include "core/base/Clock.h"
#include "core/calendar/CalendarCellRule.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/focus/StatisticsChartModel.h"
#include "core/net/DioManager.h"
#include "core/net/LoginCheckUtil.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/focus/StatisticsBarChart.h"
#include "ui/focus/StatisticsCardSubWidget.h"
#include "ui/focus/StatisticsCardWidget.h"
#include "ui/focus/StatisticsPieChart.h"
#include "ui/focus/StatisticsRankedList.h"
#include "ui/net/LoginCheckDialog.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/FeedBackUtil.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/RouteBackButton.h"
#include "ui/toolkit/SmallIconButton.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/WindowMoveArea.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

namespace tarnwick {

namespace {

const QString kStatisticsPath = QStringLiteral("/statistics/getStatisticsData/v1");

int randomColorStart()
{
    // Gives 0 to 19. A new value is drawn when the page is made and when the grouping changes, not
    // at each refresh, so a redraw of the same data keeps its colours.
    return int(GenerateUtil::random()->bounded(20));
}

QColor statisticsTextColor()
{
    return ToolkitTheme::color(ToolkitTheme::data().paint.text);
}

// An icon button of the title bar and the card title rows; `mirrored` turns the icon round (the
// left chevron is the right one mirrored).
SmallIconButton *statisticsIconButton(const QString &icon, bool mirrored, const QString &tip,
    std::function<void()> onTap, int diameter, QWidget *parent)
{
    auto *button = new SmallIconButton(
        QIcon(), [] { return QColor(Qt::transparent); }, std::move(onTap), diameter, parent);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // The title bar's button of 36 gets an icon of 22, the card rows' buttons of 28 get one of 18.
    const int size = diameter >= 36 ? 22 : 18;
    button->setIconSize(QSize(size, size));
    ToolkitTheme::follow(button, [button, icon, mirrored, size] {
        QPixmap pixmap = IconUtil::pixmap(
            icon, ToolkitTheme::color(ToolkitTheme::data().paint.icon), size, button->devicePixelRatioF());
        if (mirrored) {
            // The ratio is saved and set again after the transform, so that an icon rendered at
            // ratio 2 keeps its logical size instead of appearing twice as large.
            const qreal ratio = pixmap.devicePixelRatio();
            pixmap = pixmap.transformed(QTransform().scale(-1, 1));
            pixmap.setDevicePixelRatio(ratio);
        }
        button->setIcon(QIcon(pixmap));
    });
    return button;
}

// Replaces the figures of a card row with new ones.
void fillFigures(QWidget *row, const QList<std::array<QString, 3>> &figures)
{
    // The row must already have a QHBoxLayout, as buildBody gives to both figure rows; the static
    // cast does not check it.
    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &f : figures) {
        // Equal stretch gives each figure the same share of the row, whatever the length of its
        // texts.
        layout->addWidget(new StatisticsCardSubWidget(f[0], f[1], f[2], row), 1);
    }
}

} // namespace

StatisticsSettingPage::StatisticsSettingPage(QWidget *parent)
    : QWidget(parent)
    , m_state(StatisticsSettingPageState::initial(Clock::instance().now(), randomColorStart()))
{
    setObjectName(QStringLiteral("StatisticsSettingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    m_stack = new QStackedWidget(this);
    // refresh selects these pages by index, so the body has to stay at 0 and the signed-out page
    // at 1.
    m_stack->addWidget(buildBody());
    m_stack->addWidget(buildSignedOut());
    layout->addWidget(m_stack, 1);
    // Comes last because it uses the stack, title labels, toggle and charts that the build methods
    // have just created.
    refresh();
}

StatisticsSettingPage::~StatisticsSettingPage() = default;

QWidget *StatisticsSettingPage::buildTitleBar()
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("statisticsBar"));
    m_bar->setFixedHeight(56);
    moveWindowFromBar(m_bar);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(20, 0, 8, 0);
    bar->setSpacing(4);
    bar->addWidget(new RouteBackButton(m_bar));
    QLabel *title = ToolkitTheme::label(
        QStringLiteral("统计"), &ThemeData::titleLarge, [] { return statisticsTextColor(); }, m_bar, 700);
    title->setWordWrap(false);
    bar->addWidget(title);
    bar->addStretch(1);
    m_refresh = statisticsIconButton(
        QStringLiteral("sync"), false, QStringLiteral("刷新统计"), [this] { fetch(); }, 36, m_bar);
    m_refresh->setObjectName(QStringLiteral("statisticsRefresh"));
    bar->addWidget(m_refresh);
    bar->addWidget(new CenterPageWindowButtons(m_bar));
    return m_bar;
}

QWidget *StatisticsSettingPage::buildSignedOut()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("statisticsSignedOut"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(32, 0, 32, 0);
    column->setSpacing(0);
    column->addStretch(1);
    auto *icon = new QLabel(box);
    icon->setAlignment(Qt::AlignCenter);
    ToolkitTheme::follow(icon, [icon] {
        QColor c = ToolkitTheme::color(ToolkitTheme::data().paint.accentIcon, 0.5);
        icon->setPixmap(IconUtil::pixmap(QStringLiteral("stats_on"), c, 64, icon->devicePixelRatioF()));
    });
    column->addWidget(icon);
    column->addSpacing(16);
    QLabel *heading = ToolkitTheme::label(
        QStringLiteral("数据统计"), &ThemeData::titleLarge, [] { return statisticsTextColor(); }, box, 700);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addSpacing(8);
    QLabel *text = ToolkitTheme::label(
        QStringLiteral("登录后可查看详细的使用统计和数据分析"), &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); }, box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addSpacing(24);
    auto *signIn = new QPushButton(QStringLiteral("登录查看统计"), box);
    signIn->setObjectName(QStringLiteral("statisticsSignIn"));
    signIn->setCursor(Qt::PointingHandCursor);
    // The style sheet contains literal colour values, so it has to be written again for each
    // theme, along with the tinted icon.
    ToolkitTheme::follow(signIn, [signIn] {
        signIn->setIcon(IconUtil::icon(
            QStringLiteral("person"), ToolkitTheme::color(ToolkitTheme::scheme().onPrimary), 18));
        signIn->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                           " padding: 8px 20px; }")
                .arg(ToolkitTheme::color(ToolkitTheme::scheme().primary).name(),
                    ToolkitTheme::color(ToolkitTheme::scheme().onPrimary).name()));
    });
    connect(signIn, &QPushButton::clicked, this, [this] { LoginCheckDialog::checkLoginForStats(this); });
    column->addWidget(signIn, 0, Qt::AlignHCenter);
    // One part of stretch above and two below put the block a third of the way down the free space
    // instead of in the middle.
    column->addStretch(2);
    return box;
}

// Makes an empty card with a title label and appends it to m_cards, so the order of calls is the
// order in which placeCards deals the cards out. title must not be null, as it is written without
// a test; titleRow may be null when the card needs no buttons.
StatisticsCardWidget *StatisticsSettingPage::card(
    const QString &objectName, QLabel **title, QHBoxLayout **titleRow)
{
    auto *c = new StatisticsCardWidget(m_cardsBox);
    c->setObjectName(objectName);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    *title = ToolkitTheme::label(
        QString(), &ThemeData::titleSmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, c, 700);
    (*title)->setObjectName(objectName + QStringLiteral("Title"));
    // The stretch goes to the title, which pushes buttons added to the row later to its far end.
    row->addWidget(*title, 1);
    c->column()->addLayout(row);
    if (titleRow) {
        *titleRow = row;
    }
    m_cards.append(c);
    return c;
}

QWidget *StatisticsSettingPage::buildBody()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("statisticsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so with the horizontal bar off the cards are laid
    // out to fit rather than scrolled sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    // Has to exist before the first call of card(), which makes each card a child of it.
    m_cardsBox = new QWidget(content);
    m_cardsBox->setObjectName(QStringLiteral("statisticsCards"));
    m_columnsRow = new QHBoxLayout(m_cardsBox);
    m_columnsRow->setContentsMargins(16, 0, 16, 0);
    m_columnsRow->setSpacing(16);
    contentColumn->addWidget(m_cardsBox);

    // Card 1: all time.
    QLabel *totalTitle = nullptr;
    StatisticsCardWidget *total = card(QStringLiteral("statisticsTotalCard"), &totalTitle, nullptr);
    totalTitle->setText(QStringLiteral("历史累计"));
    total->column()->addSpacing(16);
    m_totalFigures = new QWidget(total);
    // Constructing the layout with the widget as parent installs it; fillFigures finds it again
    // through layout().
    new QHBoxLayout(m_totalFigures);
    m_totalFigures->layout()->setContentsMargins(0, 0, 0, 0);
    total->column()->addWidget(m_totalFigures);

    // Card 2: the chosen day.
    QHBoxLayout *dayRow = nullptr;
    StatisticsCardWidget *day = card(QStringLiteral("statisticsDayCard"), &m_dayTitle, &dayRow);
    dayRow->addWidget(statisticsIconButton(
        QStringLiteral("right"), true, QStringLiteral("前一天"), [this] { moveFocusTime(-1); }, 28, day));
    dayRow->addWidget(statisticsIconButton(
        QStringLiteral("date"), false, QStringLiteral("选择日期"),
        [this] {
            // The dialog's answer comes later, when the page may be gone, so the callback holds a
            // guarded pointer and does nothing once that is null.
            DialogUtil::showDateSelectDialog(
                this, true, DateRangePickerView::month,
                [self = QPointer<StatisticsSettingPage>(this)](const QDate &d) {
                    if (self) {
                        self->pickDay(d);
                    }
                },
                DateSelectDialogOptions { m_state.day(), m_state.day(), std::nullopt });
        },
        28, day));
    dayRow->addWidget(statisticsIconButton(
        QStringLiteral("right"), false, QStringLiteral("后一天"), [this] { moveFocusTime(1); }, 28, day));
    day->column()->addSpacing(16);
    m_dayFigures = new QWidget(day);
    new QHBoxLayout(m_dayFigures);
    m_dayFigures->layout()->setContentsMargins(0, 0, 0, 0);
    day->column()->addWidget(m_dayFigures);

    // Card 3: the distribution over the range.
    QHBoxLayout *rangeRow = nullptr;
    StatisticsCardWidget *range
        = card(QStringLiteral("statisticsDistributionCard"), &m_rangeTitle, &rangeRow);
    rangeRow->addWidget(statisticsIconButton(
        QStringLiteral("date"), false, QStringLiteral("选择日期范围"),
        [this] {
            // The callback may get no selection at all; pickRange takes the optional as it is and
            // ignores an empty one.
            DialogUtil::showDateRangeSelectDialog(this, m_state.rangeFrom(), m_state.rangeTo(),
                [self = QPointer<StatisticsSettingPage>(this)](std::optional<DateRangeSelection> s) {
                    if (self) {
                        self->pickRange(s);
                    }
                });
        },
        28, range));
    range->column()->addSpacing(12);
    // The values 0, 1 and 2 are the types that setDistributeType accepts, and the three texts are
    // listed in the same order, so the two lists have to change together.
    m_type = new MyToggleSwitch(
        MyToggleSwitchSize::small, 0, { 0, 1, 2 },
        { QStringLiteral("按任务"), QStringLiteral("按分类"), QStringLiteral("按标签") },
        [this](const QVariant &v) { setDistributeType(v.toInt()); }, range);
    m_type->setObjectName(QStringLiteral("statisticsDistributeType"));
    range->column()->addWidget(m_type, 0, Qt::AlignHCenter);
    range->column()->addSpacing(56);
    m_pie = new StatisticsPieChart(range);
    range->column()->addWidget(m_pie);
    range->column()->addSpacing(48);
    QLabel *hint = new QLabel(QStringLiteral("温馨提示：小于2%不会在饼图中显示"), range);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    ToolkitTheme::follow(hint, [hint] {
        // A plain QLabel is used here, so the callback has to set the font as well as the colour
        // for each theme.
        hint->setFont(ToolkitTheme::font(TextStyle { 11, 400 }));
        ToolkitTheme::setTextColor(hint, ToolkitTheme::color(ToolkitTheme::data().paint.text, 0.3));
    });
    range->column()->addWidget(hint);
    range->column()->addSpacing(16);
    m_ranked = new StatisticsRankedList(range);
    range->column()->addWidget(m_ranked);
    range->column()->addSpacing(16);

    // Card 4: the last week's hours.
    QLabel *hourTitle = nullptr;
    StatisticsCardWidget *hours = card(QStringLiteral("statisticsHourCard"), &hourTitle, nullptr);
    hourTitle->setText(QStringLiteral("最近一周工作时间平均分布"));
    hours->column()->addSpacing(16);
    m_hourChart = new StatisticsBarChart(
        StatisticsBarChart::Options {
            .first = 0,
            .count = 24,
            .barWidth = 10,
            .leftReserved = 26,
            .bottomReserved = 28,
            .bottomAngle = -75,
            .leftLabel = &StatisticsChartModel::hourAxisLabel,
            .bottomLabel = &StatisticsChartModel::hourBottomLabel,
            .toolTip = &StatisticsChartModel::hourToolTip,
        },
        hours);
    m_hourChart->setObjectName(QStringLiteral("statisticsHourChart"));
    hours->column()->addWidget(m_hourChart);

    // Card 5: the days of a month.
    QHBoxLayout *monthRow = nullptr;
    StatisticsCardWidget *month = card(QStringLiteral("statisticsMonthCard"), &m_monthTitle, &monthRow);
    monthRow->addWidget(statisticsIconButton(
        QStringLiteral("right"), true, QStringLiteral("上个月"), [this] { moveMonthFocusTime(-1); }, 28,
        month));
    monthRow->addWidget(statisticsIconButton(
        QStringLiteral("date"), false, QStringLiteral("选择月份"),
        [this] {
            // The state holds a year and a month but no day, so the first of the month serves as
            // the date the dialog starts from. With 2024 and 3 that is 1 March 2024.
            const QDate first(int(m_state.monthTimeDistributeYear), int(m_state.monthTimeDistributeMonth), 1);
            DialogUtil::showDateSelectDialog(
                this, false, DateRangePickerView::year,
                [self = QPointer<StatisticsSettingPage>(this)](const QDate &d) {
                    if (self) {
                        self->pickMonth(d);
                    }
                },
                DateSelectDialogOptions { first, first, std::nullopt });
        },
        28, month));
    monthRow->addWidget(statisticsIconButton(
        QStringLiteral("right"), false, QStringLiteral("下个月"), [this] { moveMonthFocusTime(1); }, 28,
        month));
    month->column()->addSpacing(16);
    m_monthChart = new StatisticsBarChart(
        StatisticsBarChart::Options {
            .first = 1,
            .count = 31,
            .barWidth = 8,
            .leftReserved = 32,
            .bottomReserved = 12,
            .bottomAngle = 0,
            .leftLabel = &StatisticsChartModel::monthAxisLabel,
            .bottomLabel = &StatisticsChartModel::monthBottomLabel,
            .toolTip =
                [this](int dayOfMonth, double v) {
                    // Reads m_state when the tip is asked for, so it names the month chosen by
                    // then and the chart needs no new options after a move.
                    return StatisticsChartModel::monthToolTip(
                        m_state.monthTimeDistributeYear, m_state.monthTimeDistributeMonth, dayOfMonth, v);
                },
        },
        month);
    m_monthChart->setObjectName(QStringLiteral("statisticsMonthChart"));
    month->column()->addWidget(m_monthChart);

    // Card 6: the months of a year.
    QHBoxLayout *yearRow = nullptr;
    StatisticsCardWidget *year = card(QStringLiteral("statisticsYearCard"), &m_yearTitle, &yearRow);
    yearRow->addWidget(statisticsIconButton(
        QStringLiteral("right"), true, QStringLiteral("上一年"), [this] { moveYearFocusTime(-1); }, 28,
        year));
    yearRow->addWidget(statisticsIconButton(
        QStringLiteral("date"), false, QStringLiteral("选择年份"),
        [this] {
            // Only a year is stored, so 1 January completes the date for the dialog.
            const QDate first(int(m_state.yearTimeDistributeYear), 1, 1);
            DialogUtil::showDateSelectDialog(
                this, false, DateRangePickerView::decade,
                [self = QPointer<StatisticsSettingPage>(this)](const QDate &d) {
                    if (self) {
                        self->pickYear(d);
                    }
                },
                DateSelectDialogOptions { first, first, std::nullopt });
        },
        28, year));
    yearRow->addWidget(statisticsIconButton(
        QStringLiteral("right"), false, QStringLiteral("下一年"), [this] { moveYearFocusTime(1); }, 28,
        year));
    year->column()->addSpacing(16);
    m_yearChart = new StatisticsBarChart(
        StatisticsBarChart::Options {
            .first = 1,
            .count = 12,
            .barWidth = 20,
            .leftReserved = 26,
            .bottomReserved = 12,
            .bottomAngle = 0,
            .leftLabel = &StatisticsChartModel::yearAxisLabel,
            .bottomLabel = &StatisticsChartModel::yearBottomLabel,
            .toolTip =
                [this](int monthOfYear, double v) {
                    // As with the month chart, the year is looked up when the tip is built and not
                    // when the chart is.
                    return StatisticsChartModel::yearToolTip(m_state.yearTimeDistributeYear, monthOfYear, v);
                },
        },
        year);
    m_yearChart->setObjectName(QStringLiteral("statisticsYearChart"));
    year->column()->addWidget(m_yearChart);

    // The footer under the columns.
    auto *footer = new TextButton(
        QStringLiteral("想要其它内容？告诉我们吧！"),
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.accentText); }, &ThemeData::bodySmall,
        content);
    footer->setObjectName(QStringLiteral("statisticsFeedback"));
    QFont underlined = footer->font();
    underlined.setUnderline(true);
    footer->setFont(underlined);
    connect(footer, &QAbstractButton::clicked, this,
        [] { FeedBackUtil::openEmail(QStringLiteral("统计相关建议")); });
    contentColumn->addSpacing(8);
    contentColumn->addWidget(footer, 0, Qt::AlignHCenter);
    contentColumn->addSpacing(48);
    // Takes up spare height in a tall window, so the cards and the footer stay together at the
    // top.
    contentColumn->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns background filling on for its widget, so this has to come after it;
    // otherwise the content would cover the page's background between the cards.
    content->setAutoFillBackground(false);
    return m_scroll;
}

double StatisticsSettingPage::windowWidth() const
{
    // Measures the whole window rather than this page, so the column count and the pie's centre
    // space go by the same width.
    return Responsive::windowSize(this).width();
}

void StatisticsSettingPage::placeCards()
{
    const double width = windowWidth();
    const int columns = Responsive::isLargeWidth(width) ? 3 : Responsive::isMediumWidth(width) ? 2 : 1;
    // Done before the early return, because the pie's centre space depends on the width itself and
    // not just on the number of columns.
    m_pie->setWindowWidth(width);
    // This runs at each refresh and each resize, so the layouts are left alone unless the number
    // of columns has changed.
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    // Only layouts and layout items are deleted here. The cards are children of m_cardsBox, so
    // they outlive their old columns and are placed again below; deleting an item's widget, as
    // fillFigures does, would destroy them.
    while (QLayoutItem *item = m_columnsRow->takeAt(0)) {
        if (QLayout *column = item->layout()) {
            while (QLayoutItem *inner = column->takeAt(0)) {
                delete inner;
            }
        }
        delete item;
    }
    QList<QVBoxLayout *> columnLayouts;
    for (int i = 0; i < columns; ++i) {
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        // Equal stretch keeps the columns the same width.
        m_columnsRow->addLayout(column, 1);
        columnLayouts.append(column);
    }
    // Three columns: 1 and 4, 2 and 5, 3 and 6; two: 1, 3, 5 and 2, 4, 6; one: 1 to 6.
    for (int i = 0; i < m_cards.size(); ++i) {
        columnLayouts[i % columns]->addWidget(m_cards[i]);
    }
    for (QVBoxLayout *column : columnLayouts) {
        // The stretch takes the height a shorter column has left over, so its cards stay at the
        // top instead of spreading out.
        column->addStretch(1);
    }
}

// Redraws the page from m_state and sends nothing. Called right after a change of period, it shows
// the new title while the figures are still those of the last accepted reply.
void StatisticsSettingPage::refresh()
{
    const bool signedIn = LoginCheckUtil::isLogin();
    m_stack->setCurrentIndex(signedIn ? 0 : 1);
    m_refresh->setVisible(signedIn);
    // Read anew at each refresh, so the period names are worked out against the current date even
    // if the page has been open since yesterday.
    const QDate today = Clock::instance().today();
    m_dayTitle->setText(
        QStringLiteral("当日 · ") + StatisticsSettingPageState::getDayFocusName(m_state.day(), today));
    m_rangeTitle->setText(QStringLiteral("专注时长分布 · ")
        + StatisticsSettingPageState::getTypeLengthName(m_state.rangeFrom(), m_state.rangeTo(), today));
    m_monthTitle->setText(QStringLiteral("月度专注时长分布 · ")
        + StatisticsSettingPageState::getMonthFocusName(
            m_state.monthTimeDistributeYear, m_state.monthTimeDistributeMonth, today));
    m_yearTitle->setText(QStringLiteral("年度专注时长分布 · ")
        + StatisticsSettingPageState::getYearFocusName(m_state.yearTimeDistributeYear, today));
    // Should the toggle report this change through its callback, setDistributeType finds the type
    // already held in m_state and returns, so no extra fetch or endless loop results.
    m_type->setCurrent(int(m_state.timeLengthDistributeType));
    placeCards();

    // Before the first reply the body is empty.
    m_cardsBox->parentWidget()->setVisible(m_state.statisticsData.has_value());
    if (!m_state.statisticsData) {
        return;
    }
    const StatisticsDataEntity &data = *m_state.statisticsData;
    // The all-time figures pass empty hints, so they get no hint label; the day's figures below
    // pass the reply's texts.
    fillFigures(m_totalFigures,
        { { QStringLiteral("专注次数"), QString::number(data.totalFocusDict.totalFocusTimes), QString() },
            { QStringLiteral("专注时长"), MyTimeUtil::seconds2Str(data.totalFocusDict.totalFocusLength),
                QString() },
            { QStringLiteral("完成事件"), QString::number(data.totalFocusDict.totalFinishThings),
                QString() } });
    const StatisticsDataDayFocusDict &d = data.dayFocusDict;
    fillFigures(m_dayFigures,
        { { QStringLiteral("专注次数"), QString::number(d.dayFocusTimes), d.strDayFocusTimes },
            { QStringLiteral("专注时长"), MyTimeUtil::seconds2Str(d.dayFocusLength), d.strDayFocusLength },
            { QStringLiteral("完成事件"), QString::number(d.dayFinishThings), d.strDayFinishThings } });
    // The pie and the list get the same ranked items, so a section and its row agree in colour and
    // order. Each widget then filters by its own flag, inPie or inList.
    const auto ranked = StatisticsChartModel::rankedItems(data.timeLengthDistributeList, m_state.colorStart);
    m_pie->setItems(ranked);
    m_ranked->setItems(ranked, windowWidth());
    m_hourChart->setValues(data.focusAverageList, m_state.hourMaxY);
    m_monthChart->setValues(data.monthLengthList, m_state.monthMaxY);
    m_yearChart->setValues(data.yearLengthList, m_state.yearMaxY);
    // The scroll area sizes its content by the content's height for its width only on a layout
    // request of its own; new rows and a newly shown body leave it at the old height, which
    // squeezed the charts (the pie most, having the smallest least height).
    QCoreApplication::postEvent(m_scroll, new QEvent(QEvent::LayoutRequest));
}

void StatisticsSettingPage::fetch()
{
    // The returned task is dropped and not awaited: the coroutine carries on by itself, and
    // getData copes with the page being destroyed meanwhile.
    getData();
}

QCoro::Task<void> StatisticsSettingPage::getData()
{
    // The page can be destroyed during co_await, so after it members are reached only through
    // self, and self is tested before anything is read from it.
    QPointer<StatisticsSettingPage> self(this);
    // Taken before the request goes out, so that a later fetch makes this one stale. If the user
    // steps on twice and the first reply arrives last, isLatest fails for it and it cannot
    // overwrite the second day's figures.
    const quint64 request = m_state.beginRequest();
    DioManager::RequestArgs<StatisticsDataEntity> args { .params = m_state.queryParams() };
    const auto reply = co_await DioManager::instance().request<StatisticsDataEntity>(
        ApiMethod::GET, kStatisticsPath, args);
    // Gone, offline (nothing was sent), or overtaken by a later fetch whose periods the labels
    // now show: nothing changes.
    if (!self || reply.code == 404 || !self->m_state.isLatest(request)) {
        co_return;
    }
    // A success without data is handled like a failure: the message is shown and the state keeps
    // its earlier reply.
    if (reply.isSuccess() && reply.data) {
        self->m_state.acceptReply(request, *reply.data);
    } else {
        ToastUtil::showError(reply.message);
    }
    // Also runs after an error, when it redraws the figures kept from before, or leaves the body
    // hidden if there are none yet.
    self->refresh();
}

void StatisticsSettingPage::moveFocusTime(int step)
{
    // The state has to change first: refresh takes the titles from it and fetch builds the query
    // from it. The other handlers below keep the same order.
    m_state.moveFocusTime(step);
    refresh();
    fetch();
}

void StatisticsSettingPage::moveMonthFocusTime(int step)
{
    m_state.moveMonthFocusTime(step);
    refresh();
    fetch();
}

void StatisticsSettingPage::moveYearFocusTime(int step)
{
    m_state.moveYearFocusTime(step);
    refresh();
    fetch();
}

void StatisticsSettingPage::pickDay(const QDate &day)
{
    // An invalid date changes nothing and sends nothing.
    if (!day.isValid()) {
        return;
    }
    // There is no test for an unchanged day here, so picking the day already shown fetches it
    // again, whereas pickRange returns early on the same range.
    m_state.setDay(day);
    refresh();
    fetch();
}

void StatisticsSettingPage::pickRange(const std::optional<DateRangeSelection> &selection)
{
    if (!selection) {
        return;
    }
    // A selection with one end set counts as that single day: a start of 5 May without an end
    // gives 5 May for both. With neither end valid, from is invalid too and the next test returns.
    const QDate from = selection->start.isValid() ? selection->start : selection->end;
    const QDate to = selection->end.isValid() ? selection->end : selection->start;
    if (!from.isValid() || (from == m_state.rangeFrom() && to == m_state.rangeTo())) {
        return;
    }
    m_state.setRange(from, to);
    refresh();
    fetch();
}

void StatisticsSettingPage::pickMonth(const QDate &firstDay)
{
    if (!firstDay.isValid()) {
        return;
    }
    // The day is ignored, so any date within a month selects that month: 17 March 2024 stores 2024
    // and 3.
    m_state.setMonth(firstDay.year(), firstDay.month());
    refresh();
    fetch();
}

void StatisticsSettingPage::pickYear(const QDate &firstDay)
{
    if (!firstDay.isValid()) {
        return;
    }
    // Only the year of the picked date is kept. The month chart has a year of its own in m_state,
    // which this leaves as it is.
    m_state.yearTimeDistributeYear = firstDay.year();
    refresh();
    fetch();
}

void StatisticsSettingPage::setDistributeType(int type)
{
    // Returning on the current type also keeps a click on the chosen option from drawing new
    // colours and fetching again.
    if (type < 0 || type > 2 || type == m_state.timeLengthDistributeType) {
        return;
    }
    m_state.timeLengthDistributeType = type;
    // Set before refresh, which therefore recolours the old distribution at once; the reply then
    // arrives under the same starting colour.
    m_state.colorStart = randomColorStart();
    refresh();
    fetch();
}

void StatisticsSettingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done at each showing, because the sign-in state or the date may have changed while the page
    // was hidden.
    refresh();
    // True once the page has been shown, so coming back to it redraws the kept figures without an
    // automatic fetch.
    if (m_firstShown) {
        return;
    }
    // Set now and not in the timer's callback, so a second show event arriving before the timer
    // fires cannot queue another first fetch.
    m_firstShown = true;
    // After the first frame, and only for a signed-in user.
    QTimer::singleShot(0, this, [this] {
        // Asked when the timer fires, so the answer is the one that holds at the moment of
        // sending.
        if (LoginCheckUtil::isLogin()) {
            fetch();
        }
    });
}

void StatisticsSettingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Enough for a resize: while the number of columns stays the same, this just passes the new
    // width to the pie.
    placeCards();
}

} // namespace tarnwick
