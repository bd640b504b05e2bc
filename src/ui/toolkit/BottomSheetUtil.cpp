/*
 * Presents content as a panel that rises from the bottom edge or as a dialog in the middle of the
 * window. The public functions build a body and pass it to present(), which wraps it in a
 * SheetFrame, pushes that on the ModalHost and supplies the rule for its place. Buttons, rows and
 * the calendar do not call the caller directly: they dismiss the enclosing layer with a QVariant
 * result, and the closing callback reads its type to tell a choice from a cancel. The type of the
 * result is therefore a contract between the widget that dismisses and the callback.
 */
#include "ui/toolkit/BottomSheetUtil.h"

#include "core/base/Clock.h"
#include "core/toolkit/CaptionGeometry.h"
#include "core/toolkit/DialogGeometry.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/CalendarCellWidget.h"
#include "ui/toolkit/DateRangePicker.h"
#include "ui/toolkit/FitScrollArea.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
// Pixels the sheet must be pulled down before letting go closes it; 79 springs back, 80 asks to
// close.
constexpr int kDragToClose = 80;

// The body of a sheet. In its rising form a downward drag moves it along and, far enough,
// closes it.
class SheetFrame : public SurfaceFrame
{
public:
    SheetFrame(bool rising)
        : SurfaceFrame(rising ? HarmonyRectangleBorder::top(16) : HarmonyRectangleBorder(16),
            [] { return TT::color(TT::scheme().surface); })
        , m_rising(rising)
    {
        setObjectName(QStringLiteral("sheetFrame"));
        setProperty("rising", rising);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (m_rising && e->button() == Qt::LeftButton) {
            // Global coordinates are needed because the frame moves with the pointer, which would
            // shift local ones during the drag.
            m_pressY = e->globalPosition().y();
            m_startY = y();
        }
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_pressY) {
            // Only downward movement counts. With the frame at 300 and a press at 500, a pointer
            // at 560 puts it at 360, while one at 480 leaves it at 300.
            move(x(), m_startY + std::max(0, int(e->globalPosition().y() - *m_pressY)));
        }
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_pressY) {
            const double dragged = e->globalPosition().y() - *m_pressY;
            // Ends the drag before the layer is asked, so later moves no longer shift the frame.
            m_pressY.reset();
            ModalLayer *layer = ModalLayer::enclosing(this);
            // The frame goes back to its start when the drag was too short, when there is no
            // enclosing layer, or when the layer refuses to close.
            if (!(dragged >= kDragToClose && layer && layer->requestDismiss())) {
                move(x(), m_startY);
            }
        }
        e->accept();
    }

private:
    bool m_rising;
    // Holds a value only between a left press on a rising sheet and its release; the other
    // handlers use that to know that a drag is on.
    std::optional<double> m_pressY;
    int m_startY = 0;
};

// `sizeFor`, when given, sizes a rising sheet from the window's size and the highest its top
// may be (its content keeps its own proportions).
ModalLayer *present(QWidget *context, QWidget *content, bool rising, double maxWidth,
    std::function<void(const QVariant &)> onClosed, std::function<QSize(const QSize &, int top)> sizeFor = {})
{
    ModalHost *host = ModalHost::of(context);
    if (!host) {
        delete content;
        return nullptr;
    }
    auto *frame = new SheetFrame(rising);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    // The placing function is stored with the layer's options, so it watches the frame instead of
    // assuming that it still exists.
    QPointer<SheetFrame> guard(frame);
    ModalHost::Options options;
    options.entrance = rising ? ModalHost::Options::Entrance::rise : ModalHost::Options::Entrance::fade;
    options.place = [guard, rising, maxWidth, sizeFor](const QSize &window) -> QRect {
        if (!guard) {
            return QRect();
        }
        if (rising) {
            // A rising sheet is limited to the window below its status bar, and on the desktop
            // below the window's caption buttons: tall content scrolls inside it rather than
            // putting its header or first rows under the buttons.
            const int top = std::max(int(ScreenUtil::getStatusBarHeight()),
                CaptionGeometry::risingPanelTop(RealWindowButtons::areaIn(guard->window())));
            if (sizeFor) {
                const QSize size = sizeFor(window, top);
                return QRect((window.width() - size.width()) / 2, window.height() - size.height(),
                    size.width(), size.height());
            }
            // A rising sheet spans the window.
            const int w = window.width();
            // In a window of 400 × 800 with top at 30, content that prefers 900 gets 770 and
            // starts at 30; content that prefers 300 starts at 500.
            const int h = std::min(preferredHeight(guard, w), window.height() - top);
            return QRect((window.width() - w) / 2, window.height() - h, w, h);
        }
        // A centred sheet takes the full width it is allowed and only as much height as its
        // content prefers. With room 480 wide and a preferred height of 300, a window of 1000 ×
        // 700 gives x = 260 and y = 200.
        const QSizeF room = DialogGeometry::sheetDialogMaxSize(QSizeF(window), maxWidth);
        const int w = int(room.width());
        const int h = std::min(preferredHeight(guard, w), int(room.height()));
        return QRect((window.width() - w) / 2, (window.height() - h) / 2, w, h);
    };
    ModalLayer *layer = host->push(frame, std::move(options), context);
    layer->setObjectName(rising ? QStringLiteral("bottomSheet") : QStringLiteral("sheetDialog"));
    layer->setOnClosed([onClosed](const QVariant &result) {
        // Callers may pass no callback, and calling an empty std::function would throw.
        if (onClosed) {
            onClosed(result);
        }
    });
    return layer;
}

// Makes one clickable row around a label: centred when there is no icon, otherwise the label takes
// the free width and the icon stands at the right end. The children let the mouse through so that
// the row button receives the click.
RowButton *listRow(QWidget *parent, QWidget *label, const QIcon &icon)
{
    auto *row = new RowButton(parent);
    auto *line = new QHBoxLayout(row);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (icon.isNull()) {
        line->setContentsMargins(16, 16, 16, 16);
        line->addWidget(label, 1, Qt::AlignCenter);
    } else {
        line->setContentsMargins(20, 16, 20, 16);
        line->addWidget(label, 1);
        auto *iconLabel = new QLabel(row);
        iconLabel->setPixmap(icon.pixmap(20, 20));
        iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(iconLabel);
    }
    return row;
}

// Adds the scrolling rows and the cancel button to column. A tap dismisses the layer with the
// row's index as an int, a cancel with an invalid QVariant, and indexCallback() relies on that
// difference.
QWidget *buildList(
    QWidget *body, QVBoxLayout *column, const QList<QWidget *> &rows, const QList<QIcon> &icons)
{
    column->addWidget(new Divider(body));
    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            listColumn->addWidget(new Divider(list));
        }
        // The icon list may be shorter than the rows; rows past its end get a null icon and so the
        // centred form.
        RowButton *row = listRow(list, rows[i], i < icons.size() ? icons[i] : QIcon());
        row->setObjectName(QStringLiteral("sheetItem%1").arg(i));
        QObject::connect(row, &QAbstractButton::clicked, row, [row, i] { ModalLayer::dismissEnclosing(row, i); });
        listColumn->addWidget(row);
    }
    // Only the rows are in the scroll area, which takes the spare height, so the cancel button
    // below stays visible however long the list is.
    column->addWidget(new FitScrollArea(list), 1);
    column->addWidget(new Divider(body));
    auto *cancel = new TextButton(
        QStringLiteral("取消"), &Divider::textInk,
        &ThemeData::titleSmall, body);
    cancel->setObjectName(QStringLiteral("sheetCancel"));
    cancel->setPadding(QMargins(16, 16, 16, 16));
    cancel->setRadius(0);
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [cancel] { ModalLayer::dismissEnclosing(cancel, QVariant()); });
    column->addWidget(cancel);
    // Keeps the cancel button clear of the system's bottom bar.
    column->addSpacing(int(ScreenUtil::getTrueBottomBarHeight()));
    return body;
}

std::function<void(const QVariant &)> indexCallback(std::function<void(int)> onSelected)
{
    return [onSelected](const QVariant &result) {
        // The type is tested because toInt() on the invalid result of a cancel gives 0, which
        // would read as a tap on the first row.
        if (result.typeId() == QMetaType::Int && onSelected) {
            onSelected(result.toInt());
        }
    };
}
} // namespace

ModalLayer *BottomSheetUtil::showResponsiveBottomDialog(
    QWidget *context, QWidget *content, double maxWidth, std::function<void(const QVariant &)> onClosed)
{
    // The content is passed on without header or scroll area, and onClosed receives the raw
    // result, whatever its type.
    return present(context, content, Responsive::isSmall(context), maxWidth, std::move(onClosed));
}

// Puts an optional header over scrolling content. The header buttons only dismiss the layer with
// true or false; onPositive and onNegative run from the closing callback.
ModalLayer *BottomSheetUtil::showCustomBottomSheet(QWidget *context, QWidget *content, CustomSheetOptions o)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A callback alone is enough for a header, since its button has to stand somewhere.
    if (!o.title.isEmpty() || o.onNegative || o.onPositive) {
        auto *header = new QWidget(body);
        auto *grid = new QGridLayout(header);
        grid->setContentsMargins(8, o.paddingTop, 8, 0);
        if (o.onNegative) {
            auto *cancel = new TextButton(
                QStringLiteral("取消"), [] { return TT::color(TT::data().paint.textVariant); },
                &ThemeData::titleSmall, header);
            cancel->setObjectName(QStringLiteral("sheetNegative"));
            QObject::connect(
                cancel, &QAbstractButton::clicked, cancel, [cancel] { ModalLayer::dismissEnclosing(cancel, false); });
            grid->addWidget(cancel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (!o.title.isEmpty()) {
            QLabel *title = TT::label(
                o.title, &ThemeData::titleMedium, [] { return TT::color(TT::scheme().onSurface); }, header);
            title->setObjectName(QStringLiteral("sheetTitle"));
            title->setWordWrap(false);
            title->setAlignment(Qt::AlignCenter);
            // The title spans all three columns, so it is centred on the sheet even when only one
            // button is there to take up width.
            grid->addWidget(title, 0, 0, 1, 3, Qt::AlignCenter);
        }
        if (o.onPositive) {
            // Copied because the ink function is kept by the button and runs after the options
            // have gone.
            const bool danger = o.isDangerous;
            auto *ok = new TextButton(
                o.positiveText.isEmpty() ? QStringLiteral("确定") : o.positiveText,
                [danger] { return TT::color(danger ? TT::data().paint.errorText : TT::data().paint.accentText); },
                &ThemeData::titleSmall, header);
            ok->setObjectName(QStringLiteral("sheetPositive"));
            QObject::connect(ok, &QAbstractButton::clicked, ok, [ok] { ModalLayer::dismissEnclosing(ok, true); });
            grid->addWidget(ok, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
        }
        // The stretch in the middle column pushes the two buttons to the edges.
        grid->setColumnStretch(1, 1);
        grid->setRowMinimumHeight(0, 40);
        column->addWidget(header);
    }
    auto *holder = new QWidget;
    auto *holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    // An alignment in a Qt layout holds a widget to its size hint, while none lets it fill the
    // cell. So AlignHCenter, passed as no alignment, gives the content the full width.
    holderRow->addWidget(
        content, 0, o.contentAlignment == Qt::AlignHCenter ? Qt::Alignment() : o.contentAlignment);
    column->addWidget(new FitScrollArea(holder), 1);
    // An explicit paddingBottom, even 0, replaces the system bar's height; only an unset one falls
    // back to it.
    column->addSpacing(o.paddingBottom.value_or(int(ScreenUtil::getTrueBottomBarHeight())));
    const auto onPositive = o.onPositive;
    const auto onNegative = o.onNegative;
    return present(
        context, body, Responsive::isSmall(context), o.maxWidth, [onPositive, onNegative](const QVariant &r) {
            // A sheet closed with anything but a bool was answered by neither button, so neither
            // callback runs. Without this test, toBool() on an invalid result would count as a
            // negative answer.
            if (r.typeId() != QMetaType::Bool) {
                return;
            }
            if (r.toBool() && onPositive) {
                onPositive();
            } else if (!r.toBool() && onNegative) {
                onNegative();
            }
        });
}

ModalLayer *BottomSheetUtil::showTextListBottomSheet(
    QWidget *context, const QStringList &items, std::function<void(int)> onSelected, TextListSheetOptions o)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!o.title.isEmpty()) {
        QLabel *title = TT::label(
            o.title, &ThemeData::titleMedium, [] { return TT::color(TT::scheme().onSurface); }, body);
        title->setObjectName(QStringLiteral("sheetTitle"));
        title->setContentsMargins(16, 16, 16, 12);
        column->addWidget(title);
    }
    if (o.header) {
        // The sheet's body takes over the caller's header widget.
        o.header->setParent(body);
        column->addWidget(o.header);
    }
    QList<QWidget *> rows;
    for (int i = 0; i < items.size(); ++i) {
        // Colours may be given for the first rows only, and an empty function among them also
        // means the default ink.
        const auto custom
            = i < o.childrenTextColor.size() ? o.childrenTextColor[i] : std::function<QColor()>();
        // The labels have no parent yet; each gets one when listRow() adds it to its row's layout.
        rows << TT::label(items[i], &ThemeData::titleSmall,
            custom ? custom : std::function<QColor()>([] { return TT::color(TT::scheme().onSurface); }));
    }
    buildList(body, column, rows, o.childrenIcon);
    return present(context, body, Responsive::isSmall(context), 0, indexCallback(onSelected));
}

ModalLayer *BottomSheetUtil::showListBottomSheet(
    QWidget *context, const QList<QWidget *> &items, std::function<void(int)> onSelected)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildList(body, column, items, {});
    // No icons are passed, so each given widget is centred in its row. The widgets belong to the
    // sheet from here on.
    return present(context, body, Responsive::isSmall(context), 0, indexCallback(onSelected));
}

// Opens a month calendar that closes with the tapped date. It differs from the other sheets in
// that it rises in large windows too and takes its size from DialogGeometry instead of the
// content's preferred height.
ModalLayer *BottomSheetUtil::showDateSelectDialog(QWidget *context, bool allowViewSwitch,
    std::optional<QDate> firstMonth, std::function<void(const QDate &)> onSelected,
    std::optional<QDate> selected)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int padding = int(DialogGeometry::kCalendarPadding);
    column->setContentsMargins(
        padding, padding, padding, int(ScreenUtil::getTrueBottomBarHeight()) + padding);
    // The toolkit's own month calendar: Chinese texts, the theme's colours, and the calendar's
    // day cells with the lunar line and the 休/班 badges, as the date dialog shows them.
    DateRangePicker::Options o;
    o.firstDayOfWeek = 7;
    o.allowViewNavigation = allowViewSwitch;
    o.cellBuilder = [](QWidget *parent) -> DatePickerCell * { return new CalendarCellWidget(parent); };
    o.displayDate = firstMonth.value_or(Clock::instance().today());
    // Without a given date the picker's option keeps its default; only the displayed month falls
    // back to today.
    if (selected) {
        o.selectedDate = *selected;
    }
    auto *calendar = new DateRangePicker(std::move(o), body);
    calendar->setObjectName(QStringLiteral("sheetCalendar"));
    // Narrower than a wide sheet, it stands in the middle: the room beside it grows only once
    // the calendar has its greatest width.
    calendar->setMaximumWidth(int(DialogGeometry::kCalendarMaxWidth));
    calendar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum));
    row->addWidget(calendar);
    row->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum));
    column->addLayout(row);
    QObject::connect(calendar, &DateRangePicker::dateSelected, calendar,
        [calendar](const QDate &date) { ModalLayer::dismissEnclosing(calendar, date); });
    const bool small = Responsive::isSmall(context);
    return present(
        context, body, true, 0,
        [onSelected](const QVariant &result) {
            // Closing without a tap on a day gives no QDate, and onSelected is then not called.
            if (result.typeId() == QMetaType::QDate && onSelected) {
                onSelected(result.toDate());
            }
        },
        // Across the window where every sheet rises (a small window), as wide as the sheets'
        // dialogs otherwise; as tall as its month.
        [small](const QSize &window, int top) {
            // The width follows the window size passed in at each call, but small was fixed when
            // the sheet opened.
            const double width = small ? window.width() : DialogGeometry::kDefaultMaxWidth;
            return DialogGeometry::risingCalendarSize(QSizeF(window), width, top).toSize();
        });
}

} // namespace tarnwick
