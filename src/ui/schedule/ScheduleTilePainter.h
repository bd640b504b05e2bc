#pragma once

#include "core/schedule/CalendarState.h"
#include "core/schedule/MyEvent.h"
#include "core/schedule/ScheduleSetting.h"
#include "core/shell/ColorScheme.h"

#include <QRectF>

class QFont;
class QPainter;

namespace tarnwick {

// Paints the schedule's event tiles and day cells in the theme's colours.
class ScheduleTilePainter
{
public:
    // The two size sets of a tile: the list views and the agenda, and every other view.
    struct TileSize
    {
        int repeatIcon = 10;
        int titleInset = 3;
        double radius = 4;
        double bar = 4;
        bool bodyText = false;
    };
    static TileSize compactSize() { return {}; }
    static TileSize listSize() { return { 16, 8, 8, 8, true }; }

    static void paintTile(QPainter &p, const QRectF &rect, const MyEvent &event, const TileSize &size,
        MyCalendarView view, bool large, const ScheduleSetting &setting, bool continuesBefore = false,
        bool continuesAfter = false);
    // The title as paintTile draws it in `rect`, cut to its room where it does not fit (with an
    // ellipsis on a large window, at the last whole character on others); `room` receives the
    // width the title has, `time` the time drawn at the right end (empty when none is).
    static QString shownTitle(const QRectF &rect, const MyEvent &event, const TileSize &size,
        MyCalendarView view, bool large, const ScheduleSetting &setting, bool continuesBefore = false,
        bool continuesAfter = false, double *room = nullptr, QString *time = nullptr);
    // The narrowest tile that still shows the first character of its title, repeat mark and all.
    static double readableWidth(const TileSize &size);
    // The "+n" badge of a month cell's overflow, right-aligned in `rect`; returns its width.
    static double paintOverflowBadge(QPainter &p, const QRectF &rect, int hidden);
    static double overflowBadgeWidth(int hidden);
    // The day number with the lunar line and the 休/班 badge at the top of a month cell.
    static void paintMonthCellHead(QPainter &p, const QRectF &cell, const QDate &date,
        const QDate &displayDate, const QDate &today, bool selected, const ScheduleSetting &setting);
    // A day's heading (a grid-week card's title, a timeline day's label) from the left of `line`,
    // in `ink`; today's on a pill in the theme colour that stands out from `surface` (3:1), its
    // text at 4.5:1 on the pill, in every theme.
    static void paintDayHeading(QPainter &p, const QRectF &line, const QString &text, const QFont &font,
        bool today, const QColor &ink, Argb surface);
    // The width a heading takes, the pill's padding on both sides included.
    static double dayHeadingWidth(const QString &text, const QFont &font);
};

} // namespace tarnwick
