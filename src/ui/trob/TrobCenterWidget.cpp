/*
 * Builds a row of tab buttons with counts above an area that shows one state of the chosen tab's
 * list. Each tab has its own list stream; a change in one refreshes the buttons through
 * followTabs, and also the area through followList if its tab is the chosen one. A click writes to
 * the shared tab notifier, and the notifier's change signal brings the choice back to both
 * methods. followList picks the error, loading, empty or list view, and showState swaps it in and
 * animates when the tab or the view differs from the last.
 */
#include "ui/trob/TrobCenterWidget.h"

#include "core/base/Clock.h"
#include "core/calendar/CurrentDayStream.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/HeightTransition.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/trob/ShownOneColumn.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace tarnwick {

namespace {

// The tab row scrolls sideways, also under a vertical mouse wheel.
class TrobTabScroller : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        QScrollBar *bar = horizontalScrollBar();
        if (bar->maximum() <= 0) {
            event->ignore(); // nothing to scroll: the page scrolls
            return;
        }
        const QPoint delta = event->angleDelta();
        // A sideways delta wins over a vertical one. Turning the wheel down gives a negative
        // delta, so a step of -120 moves the row 120 to the right, within the bar's range.
        bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()));
        // Accepted even when the row is already at its end, so the page does not start to scroll
        // under the pointer.
        event->accept();
    }
};

// An error takes the place of the number, and a list that has not arrived yet counts as 0.
QString trobTabCountText(const TrobListStream &list)
{
    if (!list.error().isEmpty()) {
        return list.error();
    }
    return QString::number(list.value() ? list.value()->size() : 0);
}

} // namespace

TrobCenterTab::TrobCenterTab(qint64 tab, QWidget *parent)
    : QAbstractButton(parent)
    , m_tab(tab)
{
    setObjectName(QStringLiteral("TrobCenterTab%1").arg(tab));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // sizeHint measures with font(), so a theme's new font needs a new layout as well as a
    // repaint.
    ToolkitTheme::follow(this, [this] {
        setFont(ToolkitTheme::font(ToolkitTheme::data().titleSmall));
        updateGeometry();
        update();
    });
}

void TrobCenterTab::setChosen(bool chosen)
{
    if (chosen != m_chosen) {
        m_chosen = chosen;
        update();
    }
}

QSize TrobCenterTab::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The text is capped at 320 and gets 16 on each side: a text 50 wide makes a tab of 82, one
    // 400 wide a tab of 352. paintEvent elides to the same inner width.
    return QSize(std::min(metrics.horizontalAdvance(text()), 320) + 32, 36);
}

void TrobCenterTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &s = ToolkitTheme::scheme();
    p.setPen(Qt::NoPen);
    p.setBrush(
        m_chosen ? ToolkitTheme::color(s.primary) : ToolkitTheme::color(s.primary, s.dark ? 0.16 : 0.10));
    // The half-pixel inset keeps the smoothed edge inside the widget, and a radius of half the
    // height makes round ends.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    if (hasFocus()) {
        p.setPen(QPen(ToolkitTheme::color(ToolkitTheme::data().paint.accentIcon), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
    }
    p.setPen(m_chosen ? ToolkitTheme::color(s.onPrimary)
                      : ToolkitTheme::color(ToolkitTheme::data().paint.accentText));
    p.setFont(font());
    p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignCenter,
        QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - 32));
}

TrobCenterWidget::TrobCenterWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TrobCenterWidget"));
    ProviderContainer &c = globalProviderContainer();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *scroller = new TrobTabScroller(this);
    scroller->setObjectName(QStringLiteral("trobTabRow"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tab's height of 36 plus the strip's margins of 2 above and below.
    scroller->setFixedHeight(40);
    auto *strip = new QWidget(scroller);
    strip->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    // The click handlers below keep a reference to this notifier, so it must outlive the buttons.
    TrobTypeNotifier &chosen = c.read(trobTypeProvider);
    for (qint64 tab : TrobBoard::tabOrder()) {
        // m_lists and m_tabs must have the same keys: followTabs walks the buttons and looks up
        // the list of each with at().
        m_lists.emplace(tab, std::make_unique<TrobListStream>(tab, c));
        auto *button = new TrobCenterTab(tab, strip);
        connect(button, &QAbstractButton::clicked, this, [&chosen, tab] { chosen.setTrobType(tab); });
        m_tabs.emplace(tab, button);
        row->addWidget(button);
        // The chosen tab is read when the signal arrives, not when it is connected, so the test
        // goes by the current choice.
        connect(m_lists.at(tab).get(), &StreamStateBase::changed, this, [this, tab] {
            followTabs();
            if (tab == globalProviderContainer().read(trobTypeProvider).value()) {
                followList();
            }
        });
    }
    // The strip is stretched to the viewport when the tabs are narrower, and this takes up the
    // rest so they stay at the left.
    row->addStretch(1);
    scroller->setWidget(strip);
    column->addWidget(scroller);

    // Board weeks run from Monday whatever weekday the calendar starts on: the week tab says so.
    m_week = ToolkitTheme::label(
        QString(), &ThemeData::bodySmall,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); }, this);
    m_week->setObjectName(QStringLiteral("trobWeekRange"));
    m_week->setContentsMargins(4, 0, 4, 0);
    column->addWidget(m_week);

    m_states = new ShownOneColumn(this);
    m_loading = new QWidget(m_states); // loading: nothing
    // addView leaves the first view it is given visible and hides the later ones, so the area
    // starts out as loading.
    m_states->addView(m_loading);
    m_error = ToolkitTheme::label(
        QString(), &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.errorText); }, m_states);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setMinimumHeight(80);
    m_states->addView(m_error);
    auto *emptyBox = new SurfaceFrame(
        HarmonyRectangleBorder(16),
        [] { return ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainerLow); }, m_states);
    m_empty = emptyBox;
    auto *emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->setContentsMargins(16, 28, 16, 28);
    m_emptyText = ToolkitTheme::label(
        QString(), &ThemeData::bodyMedium,
        [] { return ToolkitTheme::color(ToolkitTheme::data().paint.textVariant); }, emptyBox);
    m_emptyText->setObjectName(QStringLiteral("trobEmptyHint"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText);
    m_states->addView(m_empty);
    TaskItemOptions rowOptions;
    rowOptions.showTomatoIcon = false;
    rowOptions.showSub = false;
    // The rows round only the bottom of a group's last row, under a group title that rounds the
    // top; the board's list has no title, so its card is rounded here, all four corners alike,
    // as the empty hint's box is. The shape's clip sits inside the view that fades in on a
    // change of state, whose fade takes the view's own effect slot.
    m_listCard = new QWidget(m_states);
    auto *cardHolder = new QVBoxLayout(m_listCard);
    cardHolder->setContentsMargins(0, 0, 0, 0);
    auto *listCard = new SurfaceFrame(
        HarmonyRectangleBorder(16), [] { return QColor(Qt::transparent); }, m_listCard);
    listCard->setObjectName(QStringLiteral("trobListCard"));
    cardHolder->addWidget(listCard);
    auto *cardColumn = new QVBoxLayout(listCard);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    m_list = new MemoNoteListView(MemoNoteRowDelegate::Options {}, rowOptions, listCard);
    m_list->setObjectName(QStringLiteral("Trob_MyReorderableListView"));
    m_list->setShrinkWrap(true);
    // As tall as its rows: the page scrolls, the list never does.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows keep the board's order (open first, more important first); a move returns the row.
    m_list->setOnReorder([](int, int) {});
    cardColumn->addWidget(m_list);
    m_states->addView(m_listCard);
    column->addWidget(m_states);
    m_stateTransition = new HeightTransition(m_states, 300);

    connect(&chosen, &NotifierBase::changed, this, [this] {
        followTabs();
        followList();
    });
    // The settings decide which tabs are visible, and the day decides the week's range. Neither
    // chooses another list, so the rows are left alone.
    connect(&c.read(trobSettingProvider), &NotifierBase::changed, this, &TrobCenterWidget::followTabs);
    connect(&c.read(currentDayStreamProvider), &CurrentDayStream::dayChanged, this,
        &TrobCenterWidget::followTabs);
    // Last, because both methods use the labels, views and maps built above. They show whatever
    // the streams hold already, without waiting for a first signal.
    followTabs();
    followList();
}

TrobCenterWidget::~TrobCenterWidget() = default;

// Gives null for a key without a tab, where list() throws.
TrobCenterTab *TrobCenterWidget::tabButton(qint64 tab) const
{
    const auto it = m_tabs.find(tab);
    return it == m_tabs.end() ? nullptr : it->second;
}

QWidget *TrobCenterWidget::stateColumn() const
{
    return m_states;
}

// Derived from the view on show rather than kept beside it, so the two cannot disagree; whatever
// is not the list, the empty box or the error counts as loading.
QString TrobCenterWidget::state() const
{
    QWidget *current = m_states->current();
    if (current == m_listCard) {
        return QStringLiteral("list");
    }
    if (current == m_empty) {
        return QStringLiteral("empty");
    }
    return current == m_error ? QStringLiteral("error") : QStringLiteral("loading");
}

void TrobCenterWidget::followTabs()
{
    ProviderContainer &c = globalProviderContainer();
    const TrobSetting setting = c.read(trobSettingProvider).value();
    const qint64 chosen = c.read(trobTypeProvider).value();
    for (const auto &[tab, button] : m_tabs) {
        const QString text = TrobBoard::tabPrefix(tab) + trobTabCountText(*m_lists.at(tab));
        // This runs on a change of each list, so a button whose text is the same asks for no new
        // layout.
        if (button->text() != text) {
            button->setText(text);
            button->updateGeometry();
        }
        button->setChosen(tab == chosen);
        button->setVisible(setting.showsTab(tab));
    }
    // Key 2 is the week's tab. The range is worked out from today's date at each call, which is
    // why a day change leads here.
    m_week->setVisible(chosen == 2);
    m_week->setText(QStringLiteral("本周从周一开始：") + TrobBoard::weekRangeText(Clock::instance().today()));
    // at() throws on a missing key, so tabOrder() must keep 2 among its tabs.
    TrobCenterTab *week = m_tabs.at(2);
    week->setToolTip(QStringLiteral("本周：") + TrobBoard::weekRangeText(Clock::instance().today()));
}

void TrobCenterWidget::followList()
{
    const qint64 chosen = globalProviderContainer().read(trobTypeProvider).value();
    const TrobListStream &list = *m_lists.at(chosen);
    // The error is tested first, so it shows even if the stream still holds rows. A missing value
    // means loading, while an empty one is a real answer with a hint of its own.
    if (!list.error().isEmpty()) {
        m_error->setText(list.error());
        showState(chosen, m_error);
    } else if (!list.value()) {
        showState(chosen, m_loading);
    } else if (list.value()->isEmpty()) {
        m_emptyText->setText(
            chosen == 0 ? QStringLiteral("此时间内无Trob") : QStringLiteral("建议不超过3个，只选最重要的"));
        showState(chosen, m_empty);
    } else {
        // The rows go in as a single section with empty titles, so they keep the order of the
        // stream's list.
        m_list->sectionModel()->setSections({ { QString(), QString(), CoreDataType::todo, *list.value() } });
        showState(chosen, m_listCard);
    }
}

void TrobCenterWidget::showState(qint64 tab, QWidget *view)
{
    // The height laid out before this change: new rows or a new view resize only at the next
    // layout pass. Rows changing under the same tab and view resize at once; a change of tab or
    // state eases its height and fades the view in.
    const int before = m_states->height();
    m_states->showView(view);
    const std::pair<qint64, QWidget *> shown { tab, view };
    // m_shown is empty at the first call, so the view chosen in the constructor appears without
    // animation. The tab is part of the pair because two tabs with rows share the same list view,
    // and going from one to the other must still animate.
    if (m_shown && *m_shown != shown) {
        m_stateTransition->runFrom(before, view);
    }
    m_shown = shown;
}

} // namespace tarnwick
