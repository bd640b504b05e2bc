/*
 * Joins a heat map of finished items to a card with the rows of one chosen day. The width of the
 * grid's area is reported to a provider, and the heat map stream's changes fill the grid. A tap
 * becomes a date key in m_selected, whose change sets the day of the day stream and refreshes the
 * card and the border from the heat map's data. The day's rows arrive later, through the day
 * stream's own change, so the title and count do not wait for them.
 */
#include "ui/trob/TrobHeatMapWidget.h"

#include "ui/lists/MemoNoteListView.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/trob/HeatmapWidget.h"
#include "ui/trob/ShownOneColumn.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QVariantAnimation>

namespace tarnwick {

namespace {

// The legend and colorSteps both read this table, so the legend keeps matching the grid. The
// legend's width and loop count on five entries.
const double kLegendOpacities[] = { 0.3, 0.4, 0.6, 0.8, 1.0 };

// The five squares of the legend, from few to many.
class HeatLegendSquares : public QWidget
{
public:
    explicit HeatLegendSquares(QWidget *parent)
        : QWidget(parent)
    {
        // Five squares of 20 and four gaps of 2 make 108, where the last square ends too: 4 * 22 +
        // 20.
        setFixedSize(5 * 20 + 4 * 2, 20);
        ToolkitTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 5; ++i) {
            p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().primary, kLegendOpacities[i]));
            p.drawRoundedRect(QRectF(i * 22, 0, 20, 20), 8, 8);
        }
    }
};

QColor heatCardFill()
{
    return ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainerLow);
}

} // namespace

// Gives six colours: a faint neutral one for the lowest step, then the primary colour at the five
// legend opacities. They are read from the current scheme at each call, so the result should not
// be kept across a theme change.
QList<QColor> TrobHeatMapWidget::colorSteps()
{
    const ColorScheme &s = ToolkitTheme::scheme();
    QList<QColor> steps { ToolkitTheme::color(s.onSurface, 0.1) };
    for (double opacity : kLegendOpacities) {
        steps.append(ToolkitTheme::color(s.primary, opacity));
    }
    return steps;
}

TrobHeatMapWidget::TrobHeatMapWidget(QWidget *parent)
    : QWidget(parent)
    , m_stream(std::make_unique<TrobHeatMapStream>(globalProviderContainer()))
    , m_dayStream(std::make_unique<TrobHeatDayStream>(globalProviderContainer()))
{
    setObjectName(QStringLiteral("TrobHeatMapWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(6);
    const auto text = [] { return ToolkitTheme::color(ToolkitTheme::data().paint.text); };
    const auto muted = [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); };
    QLabel *title
        = ToolkitTheme::label(QStringLiteral("已完成Trob"), &ThemeData::titleMedium, text, this, 700);
    title->setWordWrap(false);
    header->addWidget(title);
    header->addStretch(1);
    QLabel *few = ToolkitTheme::label(QStringLiteral("少"), &ThemeData::bodySmall, muted, this);
    few->setWordWrap(false);
    header->addWidget(few);
    header->addWidget(new HeatLegendSquares(this));
    QLabel *many = ToolkitTheme::label(QStringLiteral("多"), &ThemeData::bodySmall, muted, this);
    many->setWordWrap(false);
    header->addWidget(many);
    column->addLayout(header);

    auto *gridCard = new SurfaceFrame(HarmonyRectangleBorder(16), heatCardFill, this);
    m_gridCard = gridCard;
    gridCard->setObjectName(QStringLiteral("trobHeatGridCard"));
    auto *cardLayout = new QVBoxLayout(gridCard);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    m_states = new ShownOneColumn(gridCard);
    // The first load and a width too small for a week show an empty card of a modest height.
    m_empty = new QWidget(m_states);
    m_empty->setMinimumHeight(120);
    // Added first, so it is the view shown until followGrid picks another.
    m_states->addView(m_empty);
    m_error = ToolkitTheme::label(
        QString(), &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.errorText); }, m_states);
    m_error->setAlignment(Qt::AlignCenter);
    m_states->addView(m_error);
    // The grid gets the function, not a list of colours, and calls it when it paints.
    m_grid = new HeatmapWidget(&TrobHeatMapWidget::colorSteps, m_states);
    m_grid->setOnTap([this](int index) {
        if (index >= 0 && index < m_grid->items().size()) {
            // The choice is kept as a date and not as a cell, so it still means the same day when
            // the grid gets other columns.
            selectDay(m_grid->items().at(index).dateKey);
        }
    });
    m_states->addView(m_grid);
    cardLayout->addWidget(m_states);
    column->addWidget(gridCard);

    // The chosen day's card.
    auto *day = new SurfaceFrame(HarmonyRectangleBorder(16), heatCardFill);
    day->setObjectName(QStringLiteral("trobHeatDayCard"));
    auto *dayColumn = new QVBoxLayout(day);
    dayColumn->setContentsMargins(12, 8, 12, 8);
    dayColumn->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    m_dayTitle = ToolkitTheme::label(QString(), &ThemeData::titleSmall, text, day);
    m_dayTitle->setWordWrap(false);
    line->addWidget(m_dayTitle);
    line->addStretch(1);
    m_toggle = new QToolButton(day);
    m_toggle->setObjectName(QStringLiteral("trobHeatDayToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setToolTip(QStringLiteral("展开"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setIconSize(QSize(20, 20));
    line->addWidget(m_toggle);
    line->addStretch(1);
    auto *icon = new QLabel(day);
    // The pixmap has the theme's colour drawn into it, so a theme change needs a new one.
    ToolkitTheme::follow(icon, [icon] {
        icon->setPixmap(IconUtil::pixmap(QStringLiteral("trob_on"),
            ToolkitTheme::color(ToolkitTheme::data().paint.accentIcon), 18, icon->devicePixelRatioF()));
    });
    line->addWidget(icon);
    m_dayCount = ToolkitTheme::label(QString(), &ThemeData::titleSmall, text, day);
    m_dayCount->setWordWrap(false);
    line->addWidget(m_dayCount);
    dayColumn->addLayout(line);

    TaskItemOptions rowOptions;
    rowOptions.showTomatoIcon = false;
    rowOptions.showSub = false;
    m_dayList = new MemoNoteListView(MemoNoteRowDelegate::Options {}, rowOptions);
    m_dayList->setObjectName(QStringLiteral("trobHeatDayList"));
    m_dayList->setShrinkWrap(true);
    // As tall as its rows: the page scrolls, the list never does.
    m_dayList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows keep the day's order; move requests change nothing.
    m_dayList->setOnReorder([](int, int) {});
    m_dayListBox = new MyAnimatedVisibility(m_dayList, false, 500);
    dayColumn->addWidget(m_dayListBox);
    m_dayCard = new MyAnimatedVisibility(day, false, 500, this);
    column->addWidget(m_dayCard);

    // The chevron turns half a turn while the list is open.
    auto *turn = new QVariantAnimation(this);
    m_turn = turn;
    turn->setDuration(300);
    // Both positions come from one icon: 0 leaves it as drawn and 180 turns it over.
    const auto paintChevron = [this](double angle) {
        const QPixmap down = IconUtil::pixmap(QStringLiteral("down"),
            ToolkitTheme::color(ToolkitTheme::data().paint.icon), 20, devicePixelRatioF());
        m_toggle->setIcon(QIcon(down.transformed(QTransform().rotate(angle), Qt::SmoothTransformation)));
    };
    connect(turn, &QVariantAnimation::valueChanged, this,
        [paintChevron](const QVariant &v) { paintChevron(v.toDouble()); });
    // A theme change draws the chevron at its resting angle for the current state; if a turn is
    // running, its next step draws over that.
    ToolkitTheme::follow(m_toggle, [this, paintChevron] { paintChevron(m_open ? 180.0 : 0.0); });
    connect(m_toggle, &QToolButton::clicked, this, &TrobHeatMapWidget::toggleDayList);

    // New data may move the chosen day to another column or no longer contain it, so the card and
    // the border are worked out again after the grid.
    connect(m_stream.get(), &StreamStateBase::changed, this, [this] {
        followGrid();
        followDay();
    });
    connect(&m_selected, &NotifierBase::changed, this, [this] {
        // Starts the change of rows; followDay then updates the title, count and border at once
        // from data already here.
        m_dayStream->setDay(m_selected.value());
        followDay();
    });
    connect(m_dayStream.get(), &StreamStateBase::changed, this, &TrobHeatMapWidget::followDayList);
    // Takes up what the stream holds already, so the first state does not depend on a later
    // signal.
    followGrid();
    followDay();
}

TrobHeatMapWidget::~TrobHeatMapWidget() = default;

QString TrobHeatMapWidget::selectedDay() const
{
    return m_selected.value();
}

// Writes to the notifier alone; the day stream, the card and the border follow from its change
// signal, so a tap and a call from outside take the same path.
void TrobHeatMapWidget::selectDay(const QString &dateKey)
{
    m_selected.select(dateKey);
}

bool TrobHeatMapWidget::dayCardShown() const
{
    return m_dayCard->isShown();
}

void TrobHeatMapWidget::toggleDayList()
{
    m_open = !m_open;
    m_toggle->setToolTip(m_open ? QStringLiteral("收起") : QStringLiteral("展开"));
    m_dayListBox->setShown(m_open);
    // A turn still running is stopped before its ends are replaced. Opening goes from 0 to 180,
    // closing from 180 to 0.
    m_turn->stop();
    m_turn->setStartValue(m_open ? 0.0 : 180.0);
    m_turn->setEndValue(m_open ? 180.0 : 0.0);
    m_turn->start();
}

// Whatever is neither the grid nor the error counts as empty, the first load included.
QString TrobHeatMapWidget::state() const
{
    if (m_states->current() == m_grid) {
        return QStringLiteral("grid");
    }
    return m_states->current() == m_error ? QStringLiteral("error") : QStringLiteral("empty");
}

void TrobHeatMapWidget::followGrid()
{
    // Tested before the value, so an error replaces the grid even if the stream still holds
    // earlier data.
    if (!m_stream->error().isEmpty()) {
        m_error->setText(m_stream->error());
        m_states->showView(m_error);
        return;
    }
    if (!m_stream->value()) {
        // Loading for the first time (a reload keeps the grid it replaces).
        if (m_states->current() != m_grid) {
            m_states->showView(m_empty);
        }
        return;
    }
    const HeatmapData<CustomHeatItem> &data = *m_stream->value();
    QList<HeatItem> cells;
    cells.reserve(data.items.size());
    for (const CustomHeatItem &item : data.items) {
        // Copies just the HeatItem part, which is what the grid takes. The order stays the same,
        // and followDay goes back to the stream for the full item.
        cells.append(static_cast<const HeatItem &>(item));
    }
    m_grid->setData(data.columnLabels, data.rowLabels, std::move(cells));
    m_states->showView(m_grid);
}

void TrobHeatMapWidget::followDay()
{
    // Without an item for the chosen key the card closes and the border goes. The early return
    // leaves the old title and count in place, so they do not go blank while the card is closing.
    const std::optional<CustomHeatItem> day = selectedHeatItem(*m_stream, m_selected.value());
    m_dayCard->setShown(day.has_value());
    // The border follows the chosen day, however it was chosen, and its cell after a reshape.
    m_grid->setSelected(day ? std::optional(std::make_pair(day->column, day->row)) : std::nullopt);
    if (!day) {
        return;
    }
    m_dayTitle->setText(day->dateKey + QStringLiteral(" 完成"));
    m_dayCount->setText(QStringLiteral("  x  ") + QString::number(day->count));
    // A day with a count of 0 has no rows to open, so the button is hidden.
    m_toggle->setVisible(day->count > 0);
}

void TrobHeatMapWidget::followDayList()
{
    // The day's rows as they arrive; a reload keeps the rows shown until then.
    if (const std::optional<QList<TodoWithCategory>> &rows = m_dayStream->value()) {
        // An empty list does clear the rows; it is a missing value that leaves them as they are.
        m_dayList->sectionModel()->setSections({ { QString(), QString(), CoreDataType::todo, *rows } });
    }
}

void TrobHeatMapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reportWidth();
}

void TrobHeatMapWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again after a day change: the grid moves on to today.
    m_stream->refresh();
    // A report that came due while the widget was hidden was dropped by the visibility check, so
    // the width is reported again here.
    reportWidth();
}

void TrobHeatMapWidget::reportWidth()
{
    // After the layout has settled and the frame is drawn: the grid's width decides how many weeks
    // it shows. Resizes in one pass of the event loop report once.
    if (m_widthQueued) {
        return;
    }
    m_widthQueued = true;
    // With this widget as its context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the width is passed on, so a resize that results from it can queue a
        // report of its own.
        m_widthQueued = false;
        if (isVisible() && m_states->width() > 0) {
            // The width is read now and not when the report was queued, so the last of several
            // resizes counts. It is that of m_states, which lies inside the card's margins,
            // because this is the room the grid has.
            globalProviderContainer().read(heatmapContainerWidthProvider).setWidth(m_states->width());
        }
    });
}

} // namespace tarnwick
