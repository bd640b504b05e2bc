#pragma once

#include <QMarginsF>
#include <QSizeF>

namespace tarnwick {

// How far a dialog keeps from the left and right window edges. The names follow the dialogs
// that use them, not the margin: `large` has the smallest inset.
enum class DialogWidth { small, medium, large };

// The size rules of dialogs, page dialogs and sheets, in logical pixels. Widgets only apply
// these; the numbers live here so that they can be checked without a window.
class DialogGeometry
{
public:
    // The widest a dialog's box grows unless the caller allows more.
    static constexpr double kDefaultMaxWidth = 420;

    // 32 for small, 24 for medium, 16 for large.
    static double horizontalInset(DialogWidth width);
    // A window below 500 × 500 on both sides is compact: dialogs keep less room around them.
    static bool isCompact(const QSizeF &window) { return window.width() < 500 && window.height() < 500; }
    // The free room the dialog frame keeps to the window's edges: the inset on the left and
    // right, 24 above and below (8 when compact).
    static QMarginsF frameMargins(const QSizeF &window, DialogWidth width);

    // The box of the dialog frame: its preferred size `wanted` limited by `minSize` and
    // `maxSize` (the caller's constraints) and then by the room the window leaves inside
    // `margins`. When the window is too small for the minimum, the window wins, so a dialog
    // never reaches past the window.
    static QSizeF frameBoxSize(const QSizeF &window, const QMarginsF &margins, const QSizeF &wanted,
        const QSizeF &minSize, const QSizeF &maxSize);

    // The size of a page opened as a dialog on a wide window: 0.6 W clamped to
    // [min(0.9 W, 600), 0.9 W] by 0.8 H clamped to [min(0.9 H, 400), 0.9 H].
    static QSizeF pageDialogSize(const QSizeF &window);
    // The tallest a sheet shown as a dialog may be: the page dialog's height rule.
    static double sheetDialogMaxHeight(double windowHeight);
    // The room of a sheet shown as a centred dialog: at most `maxWidth` (420 when 0) wide and
    // the sheet height rule tall, inside the default 40 / 24 distance from the window edges.
    static QSizeF sheetDialogMaxSize(const QSizeF &window, double maxWidth = 0);
    // The date sheet, which rises from the bottom: `width` wide (the caller's choice), holding
    // its calendar centred, at most kCalendarMaxWidth wide, with kCalendarPadding of room around
    // it; as tall as the calendar's month needs with days at most kCalendarMaxDay tall, so that a
    // wide sheet gets wider days, not a month stretched to the window's height. A window too low
    // for that below `reservedTop` (the caption strip) gives the sheet all the room there is and
    // the days get shorter: the header stays in view.
    static constexpr double kCalendarPadding = 12;
    static constexpr double kCalendarMaxWidth = kDefaultMaxWidth - 2 * kCalendarPadding;
    static constexpr double kCalendarMaxDay = 56;
    static QSizeF risingCalendarSize(const QSizeF &window, double width, double reservedTop);
};

} // namespace tarnwick
