#include "ui/schedule/ScheduleTilePainter.h"

#include "core/calendar/FestivalUtil.h"
#include "core/schedule/ScheduleCellRule.h"
#include "core/shell/Hct.h"
#include "core/shell/PaintColors.h"
#include "core/shell/ReadableColors.h"
#include "core/toolkit/ColorUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/CalendarCellWidget.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarnwick {

namespace {

QColor importanceColor(int level)
{
    const ExtraColors &x = ToolkitTheme::extra();
    switch (level) {
    case 2:
        return QColor::fromRgba(x.priorityHigh);
    case 1:
        return QColor::fromRgba(x.priorityMedium);
    default:
        return QColor::fromRgba(x.priorityLow);
    }
}

// `ink` at `opacity` (a finished event's faded look) on the opaque `under`, never below the
// contrast its kind needs: text 4.5:1, faded text and icons 3:1.
QColor readable(const QColor &ink, double opacity, const QColor &under, double minRatio)
{
    return QColor::fromRgba(ReadableColors::fadedOver(ink.rgba(), opacity, under.rgba() | 0xFF000000u, minRatio));
}

constexpr double kRepeatIconInset = 8;

double tileMinRatio(double opacity)
{
    return opacity < 1.0 ? PaintColors::kIconContrast : PaintColors::kTextContrast;
}

// The room between a day heading's text and the ends of today's pill.
constexpr double kHeadingPad = 6;

// Today's pill and its text: the theme colour where it stands 3:1 apart from the surface (a pale
// seed on a light card, a dark one on a dark card does not) and holds black or white text with
// room to spare (the antialiased strokes of small text read a little paler than their ink), else
// the nearest tone of its hue that does.
std::pair<QColor, QColor> todayHeadingColors(const ColorScheme &s, Argb surface)
{
    constexpr double kPillText = 5.0;
    constexpr Argb kWhite = 0xFFFFFFFFu;
    constexpr Argb kBlack = 0xFF000000u;
    const Argb under = surface | 0xFF000000u;
    const auto inkOn = [](Argb fill) {
        return PaintColors::contrast(fill, kWhite) >= PaintColors::contrast(fill, kBlack) ? kWhite : kBlack;
    };
    const auto fits = [&](Argb fill) {
        return PaintColors::contrast(fill, under) >= PaintColors::kIconContrast
            && PaintColors::contrast(fill, inkOn(fill)) >= kPillText;
    };
    Argb fill = s.primary | 0xFF000000u;
    const Hct seed = Hct::fromArgb(fill);
    for (double step = 0.5; !fits(fill) && step <= 100; step += 0.5) {
        for (double tone : { seed.tone() - step, seed.tone() + step }) {
            const Argb tried = Hct::from(seed.hue(), seed.chroma(), std::clamp(tone, 0.0, 100.0)).toArgb();
            if (fits(tried)) {
                fill = tried;
                break;
            }
        }
    }
    return { QColor::fromRgba(fill), QColor::fromRgba(inkOn(fill)) };
}

} // namespace

namespace {

// Where a tile's parts go: the importance bar, the repeat mark, the time at the right end and the
// title between them (cut to its room on a large window).
struct TileLayout
{
    QRectF box;
    double bar = 0;
    int iconSize = 0;
    QPointF iconAt;
    QRectF timeRect;
    QString time;
    QRectF titleRect;
    QString title;
};

// The start of `text` that fits `width` when it is cut where a line may break (between two
// Chinese characters, between words, inside a word longer than the room): no character is cut
// through, and no ellipsis takes the room of one.
QString fittingStart(const QString &text, const QFont &font, double width)
{
    if (QFontMetricsF(font).horizontalAdvance(text) <= width) {
        return text;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    QString start;
    if (line.isValid()) {
        line.setLineWidth(width);
        // A line takes one character even where none fits: then nothing shows rather than half
        // of it.
        start = line.naturalTextWidth() <= width ? text.left(line.textLength()) : QString();
    }
    layout.endLayout();
    while (!start.isEmpty() && start.back().isSpace()) {
        start.chop(1);
    }
    return start;
}

QFont tileFont(const ScheduleTilePainter::TileSize &size)
{
    const ThemeData &theme = ToolkitTheme::data();
    return ToolkitTheme::font(size.bodyText ? theme.bodyMedium : theme.labelMedium);
}

TileLayout layoutTile(const QRectF &rect, const MyEvent &event, const ScheduleCellRule::Tile &tile,
    const ScheduleTilePainter::TileSize &size, const ScheduleSetting &setting, bool continuesBefore,
    bool continuesAfter)
{
    TileLayout t;
    t.box = rect.adjusted(continuesBefore ? 0 : 1, 0, continuesAfter ? 0 : -1, 0);
    double left = t.box.left();
    if (setting.showImportantColor) {
        t.bar = size.bar;
        left += size.bar;
    }
    if (tile.repeatIcon) {
        // 8 pixels from the tile's left edge, over the importance bar's room or not.
        t.iconSize = std::min<int>(size.repeatIcon, static_cast<int>(t.box.height()));
        t.iconAt = QPointF(t.box.left() + kRepeatIconInset, t.box.center().y() - t.iconSize / 2.0);
        left = std::max(left, t.iconAt.x() + t.iconSize + 2);
    }
    const QFont font = tileFont(size);
    const QFontMetricsF fm(font);
    const QString subject = event.subject();
    const auto placeTitle = [&](double right) {
        t.titleRect = QRectF(
            left + size.titleInset, t.box.top(), std::max(0.0, right - left - size.titleInset), t.box.height());
        // A large window ends a cut title with an ellipsis; a smaller one keeps the characters that fit.
        t.title = tile.elide ? fm.elidedText(subject, Qt::ElideRight, t.titleRect.width())
                             : fittingStart(subject, font, t.titleRect.width());
    };
    const double right = t.box.right() - 2;
    if (!tile.timeText.isEmpty()) {
        const double w = fm.horizontalAdvance(tile.timeText);
        if (w + 24 < right - left) {
            placeTitle(right - w - 4);
            // The time yields where it would leave the title less than its first two characters:
            // a bar that reads only "…" and a time says nothing of what is due.
            qsizetype wanted = 0;
            for (int c = 0; c < 2 && wanted < subject.size(); ++c) {
                wanted += subject.at(wanted).isHighSurrogate() && wanted + 1 < subject.size() ? 2 : 1;
            }
            if (t.title.startsWith(subject.left(wanted))) {
                t.time = tile.timeText;
                t.timeRect = QRectF(right - w, t.box.top(), w, t.box.height());
                return t;
            }
        }
    }
    placeTitle(right);
    return t;
}

} // namespace

void ScheduleTilePainter::paintTile(QPainter &p, const QRectF &rect, const MyEvent &event,
    const TileSize &size, MyCalendarView view, bool large, const ScheduleSetting &setting,
    bool continuesBefore, bool continuesAfter)
{
    const ScheduleCellRule::Tile tile = ScheduleCellRule::tile(event, view, large);
    const TileLayout t = layoutTile(rect, event, tile, size, setting, continuesBefore, continuesAfter);
    if (t.box.width() <= 2 || t.box.height() <= 2) {
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(t.box, size.radius, size.radius);
    p.setClipPath(shape);
    const QColor background = QColor::fromRgba(ToolkitTheme::scheme().surface);
    p.fillRect(t.box, event.color);
    // The tile as it shows: its colour over the surface.
    const QColor fill = QColor::fromRgba(
        ExtraColors::lerpColor(background.rgba() | 0xFF000000u, event.color.rgba() | 0xFF000000u, event.color.alphaF()));
    const QColor ink = readable(ColorUtil::getFgColor(event.color, background), tile.opacity, fill, tileMinRatio(tile.opacity));
    if (t.bar > 0) {
        QColor bar = importanceColor(tile.importance);
        bar.setAlphaF(tile.opacity);
        p.fillRect(QRectF(t.box.left(), t.box.top(), t.bar, t.box.height()), bar);
    }
    if (t.iconSize > 0) {
        p.drawPixmap(
            t.iconAt, IconUtil::pixmap(QStringLiteral("repeat"), ink, t.iconSize, p.device()->devicePixelRatioF()));
    }
    p.setFont(tileFont(size));
    p.setPen(ink);
    if (!t.time.isEmpty()) {
        p.drawText(t.timeRect, Qt::AlignVCenter | Qt::AlignRight, t.time);
    }
    p.drawText(t.titleRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, t.title);
    p.restore();
}

QString ScheduleTilePainter::shownTitle(const QRectF &rect, const MyEvent &event, const TileSize &size,
    MyCalendarView view, bool large, const ScheduleSetting &setting, bool continuesBefore,
    bool continuesAfter, double *room, QString *time)
{
    const TileLayout t = layoutTile(rect, event, ScheduleCellRule::tile(event, view, large), size, setting,
        continuesBefore, continuesAfter);
    if (room) {
        *room = t.titleRect.width();
    }
    if (time) {
        *time = t.time;
    }
    return t.title;
}

double ScheduleTilePainter::readableWidth(const TileSize &size)
{
    // The repeat mark and the title's inset, one wide character and the ellipsis after it, and
    // the margins round them.
    const QFontMetricsF fm(tileFont(size));
    return kRepeatIconInset + size.repeatIcon + 2 + size.titleInset + fm.horizontalAdvance(QChar(0x6C49))
        + fm.horizontalAdvance(QChar(0x2026)) + 2 + 2 + 1;
}

namespace {
QFont overflowBadgeFont()
{
    QFont font(QStringLiteral("HarmonyOS_Sans_Condensed"));
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    return font;
}
} // namespace

double ScheduleTilePainter::overflowBadgeWidth(int hidden)
{
    return hidden <= 0 ? 0
                       : QFontMetricsF(overflowBadgeFont()).horizontalAdvance(QStringLiteral("+%1").arg(hidden)) + 4;
}

double ScheduleTilePainter::paintOverflowBadge(QPainter &p, const QRectF &rect, int hidden)
{
    if (hidden <= 0) {
        return 0;
    }
    const QFont font = overflowBadgeFont();
    const QString text = QStringLiteral("+%1").arg(hidden);
    const double w = overflowBadgeWidth(hidden);
    p.save();
    p.setFont(font);
    p.setPen(ToolkitTheme::color(ToolkitTheme::data().paint.textVariant));
    p.drawText(QRectF(rect.right() - w, rect.top(), w, rect.height()), Qt::AlignCenter, text);
    p.restore();
    return w;
}

void ScheduleTilePainter::paintMonthCellHead(QPainter &p, const QRectF &cell, const QDate &date,
    const QDate &displayDate, const QDate &today, bool selected, const ScheduleSetting &setting)
{
    const ScheduleCellRule::MonthCell c = ScheduleCellRule::monthCell(
        date, displayDate, today, setting.showLunar, FestivalUtil::getDayRestState(date));
    const ThemeData &theme = ToolkitTheme::data();
    const ColorScheme &s = theme.scheme;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(cell.left(), cell.top() + 2, cell.width(), 34);
    const double d = 34;
    const QRectF circle(box.center().x() - d / 2, box.top(), d, d);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(s.primary, c.opacity * (c.today ? 1.0 : 0.85)));
        p.drawEllipse(circle);
    } else if (c.today) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToolkitTheme::color(s.primary, c.opacity));
        p.drawEllipse(circle);
    }
    const bool onPrimary = selected || c.today;
    const QFont dayFont = ToolkitTheme::font(theme.labelLarge);
    const QFont lunarFont = ToolkitTheme::font(theme.labelSmall);
    const bool hasLabel = c.label.kind != CalendarCellRule::LabelKind::none;
    const double dayH = QFontMetricsF(dayFont).height();
    const double lunarH = hasLabel ? QFontMetricsF(lunarFont).height() : 0;
    const double top = box.center().y() - (dayH + lunarH) / 2;
    p.setFont(dayFont);
    const QColor under = QColor::fromRgba(s.surface);
    p.setPen(onPrimary ? ToolkitTheme::color(s.onPrimary, c.opacity)
                       : readable(QColor::fromRgba(s.onSurface), c.opacity, under, tileMinRatio(c.opacity)));
    p.drawText(QRectF(box.left(), top, box.width(), dayH), Qt::AlignCenter, QString::number(c.day));
    if (hasLabel) {
        QColor lunar;
        if (onPrimary) {
            lunar = ToolkitTheme::color(s.onPrimary, c.opacity);
        } else if (c.label.kind == CalendarCellRule::LabelKind::festival) {
            lunar = readable(QColor::fromRgba(theme.paint.accentText), c.opacity, under, tileMinRatio(c.opacity));
        } else {
            // A plain lunar day is secondary: greyed, as far as it reads.
            lunar = readable(QColor::fromRgba(s.onSurface), 0.5 * c.opacity, under, PaintColors::kIconContrast);
        }
        p.setFont(lunarFont);
        p.setPen(lunar);
        const QRectF line(box.left() + 2, top + dayH, box.width() - 4, lunarH);
        p.drawText(line, Qt::AlignCenter,
            QFontMetricsF(lunarFont).elidedText(c.label.text, Qt::ElideRight, line.width()));
    }
    if (c.badge != CalendarCellRule::Badge::none) {
        CalendarCellWidget::paintBadge(
            p, QRectF(cell.right() - 4 - 16, cell.top() + 4, 16, 16), c.badge, c.opacity);
    }
    p.restore();
}

double ScheduleTilePainter::dayHeadingWidth(const QString &text, const QFont &font)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 2 * kHeadingPad;
}

void ScheduleTilePainter::paintDayHeading(QPainter &p, const QRectF &line, const QString &text,
    const QFont &font, bool today, const QColor &ink, Argb surface)
{
    p.save();
    p.setFont(font);
    const QRectF textRect(
        line.left() + kHeadingPad, line.top(), line.width() - 2 * kHeadingPad, line.height());
    if (today) {
        // The text's colour alone does not mark a day in every theme (a light blue beside the other
        // days' white in a dark theme): today is a filled pill.
        const auto [fill, onFill] = todayHeadingColors(ToolkitTheme::scheme(), surface);
        const double h = std::min(line.height(), QFontMetricsF(font).height() + 6);
        const double w = std::min(line.width(), dayHeadingWidth(text, font));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(line.left(), line.center().y() - h / 2, w, h), h / 2, h / 2);
        p.setPen(onFill);
    } else {
        p.setPen(ink);
    }
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    p.restore();
}

} // namespace tarnwick
