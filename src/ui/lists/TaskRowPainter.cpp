#include "ui/lists/TaskRowPainter.h"

#include "core/base/SpUtil.h"
#include "core/calendar/MyTimeUtil.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/shell/ReadableColors.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/RichTextUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/ThemeController.h"
#include "ui/toolkit/AssignedToChip.h"
#include "ui/toolkit/RowAnimations.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QCache>
#include <QDate>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tarnwick {

namespace {

QColor onSurface(double opacity = 1.0)
{
    return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, opacity);
}

// The inks of one row on its opaque background. A finished or abandoned row keeps its faded look
// (its parts at 30 % of their colour) only as far as each part still reads: its title as text, its
// lines, marks and chips as secondary text and icons.
struct RowInks
{
    QColor background;
    bool dimmed = false;

    QColor faded(const QColor &ink, double opacity, double minRatio) const
    {
        return QColor::fromRgba(ReadableColors::fadedOver(ink.rgba(), dimmed ? opacity * 0.3 : opacity,
            background.rgba(), dimmed ? std::min(minRatio, PaintColors::kIconContrast) : minRatio));
    }
    QColor title() const
    {
        return QColor::fromRgba(ReadableColors::fadedOver(ToolkitTheme::scheme().onSurface, dimmed ? 0.3 : 1.0,
            background.rgba(), PaintColors::kTextContrast));
    }
    // A fixed colour of the theme (an overdue date, a warning mark): a tone of its hue that reads
    // on the row, faded like the rest of a finished row.
    QColor fixed(Argb color, double minRatio) const
    {
        return faded(QColor::fromRgba(readableTone(color, background.rgba(), minRatio)), 1.0, minRatio);
    }
    // The colour itself where it reads on `surface` at `minRatio` with some room (small glyphs
    // draw their thin strokes partly blended), else the nearest tone of its hue that does.
    static Argb readableTone(Argb color, Argb surface, double minRatio)
    {
        const Argb solid = color | 0xFF000000u;
        const Argb under = surface | 0xFF000000u;
        if (PaintColors::contrast(solid, under) >= minRatio * 1.1) {
            return color;
        }
        const Hct h = Hct::fromArgb(solid);
        return PaintColors::toneWithContrast(h.hue(), h.chroma(), h.tone(), { under }, minRatio * 1.1);
    }
    // Secondary lines and marks: the date line, the parent's title, the row's small icons.
    QColor muted() const { return faded(onSurface(), 0.3, PaintColors::kTextContrast); }
    QColor mark() const { return faded(onSurface(), 0.3, PaintColors::kIconContrast); }
    QColor content() const { return faded(onSurface(), 0.5, PaintColors::kTextContrast); }
    // A chip's pill (its colour at 10 %) and the ink of its text and icon on it. A category or tag
    // colour that does not read on its pill (a dark one in dark mode, a pale one in light mode)
    // is drawn in a tone of its hue that does.
    std::pair<QColor, QColor> chip(const QColor &color) const
    {
        const Argb pill = ExtraColors::lerpColor(background.rgba(), color.rgba() | 0xFF000000u, dimmed ? 0.03 : 0.1);
        const double ratio = dimmed ? PaintColors::kIconContrast : PaintColors::kTextContrast;
        const Argb ink = ReadableColors::fadedOver(readableTone(color.rgba(), pill, ratio), dimmed ? 0.3 : 1.0, pill, ratio);
        return { QColor::fromRgba(pill), QColor::fromRgba(ink) };
    }
};

// What the row's parts are painted on: its fill over the surface below when the fill lets it show.
QColor opaqueBackground(const QColor &fill)
{
    const Argb under = ToolkitTheme::scheme().surface | 0xFF000000u;
    return QColor::fromRgba(ExtraColors::lerpColor(under, fill.rgba() | 0xFF000000u, fill.alphaF()));
}

int linesFor(qint64 setting)
{
    return setting <= 0 || setting > 3 ? 100 : static_cast<int>(setting);
}

bool hasFullDate(const Todo &t)
{
    return t.dateYear >= 1 && t.dateMonth >= 1 && t.dateDay >= 1;
}

bool dimmed(const Todo &t)
{
    return t.complete == 1 || t.deprecated == 1;
}

struct Metrics
{
    int mainLine, box, icon, leadInset, trailInset, markSize, parentLead, parentTrail;
};

Metrics metricsOf(const TaskItemOptions &o)
{
    return o.small() ? Metrics { 32, 32, 20, 36, 8, 12, 12, 4 } : Metrics { 40, 40, 24, 44, 12, 14, 16, 8 };
}

bool showsChips(const TodoWithCategory &item, const TaskItemOptions &o)
{
    if (o.small()) {
        return false;
    }
    return o.showCategory || (item.tagList && !item.tagList->isEmpty()) || item.todo.assignedToUserId >= 1;
}

// A text style's font of the current theme, with its metrics. Made once per style and theme
// font: a fresh QFont looks its font engine up again when first measured, and a layout measures
// every row of the list, thousands of them. Copies share the measured font.
struct RowFont
{
    QFont font;
    QFontMetrics metrics;
};

RowFont rowFont(const TextStyle &style)
{
    struct Entry
    {
        QString family;
        double scale;
        TextStyle style;
        RowFont font;
    };
    static std::vector<Entry> cache;
    const ThemeController &theme = ThemeController::instance();
    const QString family = theme.fontFamily();
    const double scale = theme.textScale();
    for (const Entry &e : cache) {
        if (e.scale == scale && e.style.size == style.size && e.style.weight == style.weight
            && e.style.letterSpacing == style.letterSpacing && e.family == family) {
            return e.font;
        }
    }
    // Themes and text sizes change seldom; old fonts are dropped before the list grows long.
    if (cache.size() >= 32) {
        cache.clear();
    }
    const QFont font = ToolkitTheme::font(style);
    cache.push_back(Entry { family, scale, style, RowFont { font, QFontMetrics(font) } });
    return cache.back().font;
}

RowFont rowFont(const TextStyle &style, int weight)
{
    TextStyle s = style;
    s.weight = weight;
    return rowFont(s);
}

// Lines of `text` laid out in `width` with `font`, at most `maxLines`; the last shown line is
// elided when the text goes on.
QStringList layoutLines(const QString &text, const RowFont &f, int width, int maxLines)
{
    QStringList out;
    if (text.isEmpty() || width <= 0) {
        return out;
    }
    const QFont &font = f.font;
    const QFontMetrics &fm = f.metrics;
    if (maxLines == 1) {
        out.append(fm.elidedText(text.simplified(), Qt::ElideRight, width));
        return out;
    }
    // A layout breaks lines only at line separators: the text's own line breaks would otherwise
    // be laid out inside one line, and the row would show its first line and the text's end.
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (out.size() + 1 == maxLines) {
            out.append(fm.elidedText(lines.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        out.append(lines.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

RowFont titleFont(const TaskItemOptions &)
{
    return rowFont(ToolkitTheme::data().titleSmall);
}
RowFont contentFont()
{
    return rowFont(ToolkitTheme::data().bodySmall);
}
RowFont dateFont(const TaskItemOptions &o)
{
    return rowFont(o.small() ? ToolkitTheme::data().labelMedium : ToolkitTheme::data().labelLarge);
}
RowFont parentFont()
{
    return rowFont(ToolkitTheme::data().labelLarge);
}
RowFont chipFont()
{
    return rowFont(ToolkitTheme::data().labelMedium);
}

// A row with live sub-tasks has the expand arrow where others end with a gap.
bool hasArrow(const TodoWithCategory &item, const TaskItemOptions &o)
{
    return o.showSub && item.hasLiveSubTodos;
}

// The part of the row's rect the row itself takes: sub-tasks stand in by their level.
QRect indented(const QRect &rect, const TaskRowPainter::RowState &state)
{
    return rect.adjusted(TaskRowPainter::kLevelIndent * std::max(0, state.level), 0, 0, 0);
}

int titleWidth(const TaskItemOptions &o, int width, bool arrow)
{
    const Metrics m = metricsOf(o);
    return width - 4 - m.box - 8 - m.markSize - (arrow ? m.box : 8);
}

struct Shown
{
    QString content;
    QString date;
    bool dateLine = false;
    bool chips = false;
};

// Whether the row has a date text, without formatting it: a row's height needs only that, and
// the list measures every row (formatting the dates of 10,000 rows took most of a layout).
bool hasDateText(const Todo &t, const TaskItemOptions &o)
{
    if (t.dateYear < 1 || t.dateMonth < 1 || t.dateDay < 1 || !(o.showDate || t.timeHour != -1)
        || !QDate::isValid(int(t.dateYear), int(t.dateMonth), int(t.dateDay))) {
        return false;
    }
    return t.isPeriod != 1 || QDate::isValid(int(t.dateYear2), int(t.dateMonth2), int(t.dateDay2));
}

// `withDateText` false: `date` stays empty and only `dateLine` tells whether the line shows.
Shown shownParts(const TodoWithCategory &item, const TaskItemOptions &o, const TaskRowPainter::ContentSettings &s,
    const TaskRowPainter::RowState &state, bool withDateText = true)
{
    Shown shown;
    const QString plain = TaskRowPainter::plainContent(item.todo);
    const bool content = o.showContent ? *o.showContent : (!plain.isEmpty() && s.showContent);
    if (content) {
        shown.content = plain;
    }
    if (withDateText) {
        shown.date = TaskRowPainter::dateText(item.todo, o, s.timeDisplayMode);
        shown.dateLine = !shown.date.isEmpty() || state.subCount > 0;
    } else {
        shown.dateLine = hasDateText(item.todo, o) || state.subCount > 0;
    }
    shown.chips = showsChips(item, o);
    return shown;
}

void paintIcon(QPainter *p, const QString &name, const QColor &color, const QRect &r)
{
    p->drawPixmap(r, IconUtil::pixmap(name, color, r.width(), p->device() ? p->device()->devicePixelRatioF() : 1.0));
}

// The completion box: an empty or ticked box, or the archive, give-up, later or focus mark.
void paintBox(QPainter *p, const QRect &r, const Todo &t, const TaskItemOptions &o, const QColor &color)
{
    const int size = o.small() ? 20 : 24;
    const QRectF box(r.center().x() - size / 2.0 + 3, r.center().y() - size / 2.0 + 3, size - 6, size - 6);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    if (o.showTomatoIcon) {
        p->drawEllipse(box);
        p->drawLine(box.center(), QPointF(box.center().x(), box.top() + 3));
    } else if (o.isLaterRepeat) {
        p->drawRoundedRect(box, 4, 4);
        p->drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
    } else if (t.archived == 1) {
        p->drawRoundedRect(box, 4, 4);
        p->drawLine(QPointF(box.left(), box.top() + box.height() / 3), QPointF(box.right(), box.top() + box.height() / 3));
    } else if (t.deprecated == 1) {
        p->drawRoundedRect(box, 4, 4);
        p->drawLine(box.topLeft() + QPointF(4, 4), box.bottomRight() - QPointF(4, 4));
        p->drawLine(QPointF(box.right() - 4, box.top() + 4), QPointF(box.left() + 4, box.bottom() - 4));
    } else if (t.complete == 1) {
        p->setBrush(color);
        p->drawRoundedRect(box, 4, 4);
        QPen tick(ToolkitTheme::color(ToolkitTheme::scheme().surface), 2);
        p->setPen(tick);
        QPainterPath path;
        path.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        path.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
        path.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.3);
        p->setBrush(Qt::NoBrush);
        p->drawPath(path);
    } else {
        p->drawRoundedRect(box, 4, 4);
    }
    p->restore();
}

void paintPillFill(QPainter *p, const QRect &r, const QColor &fill)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
    p->restore();
}

// One chip of the chip line: its kind, what it shows and its size.
struct Chip
{
    enum Kind { category, assignee, tag } kind = tag;
    QString icon;
    QString text;
    QColor color;
    QSize size;
};

AssignedToChip::Look assigneeLook(const TodoWithCategory &item, const TaskRowPainter::RowState &state)
{
    AssignedToChip::Look look;
    look.name = state.assigneeName.isEmpty() ? QStringLiteral("@") + QString::number(item.todo.assignedToUserId)
                                             : state.assigneeName;
    look.avatar = state.assigneeAvatar;
    look.size = AssignedToChipSize::small;
    return look;
}

// The chips of a row in order, measured for a line `width` wide: category, assignee, tags.
QList<Chip> chipsOf(const TodoWithCategory &item, const TaskItemOptions &o, const TaskRowPainter::RowState &state,
    int width)
{
    QList<Chip> chips;
    const QFontMetrics &fm = chipFont().metrics;
    const auto pill = [&](Chip::Kind kind, const QString &icon, const QString &text, const QColor &color) {
        const int iconW = icon.isEmpty() ? 0 : 12 + 4;
        // A chip wider than the line is cut with an ellipsis.
        const int textW = std::min(fm.horizontalAdvance(text) + 2, std::max(0, width - 16 - iconW));
        chips.append(Chip { kind, icon, text, color, QSize(8 + iconW + textW + 8, fm.height() + 8) });
    };
    if (o.showCategory) {
        if (item.category) {
            pill(Chip::category, QStringLiteral("category"), item.category->title, ColorUtil::fromCategory(item.category));
        } else if (!item.todo.categoryIndexId.isEmpty()) {
            pill(Chip::category, QStringLiteral("error"), QStringLiteral("未知"),
                ToolkitTheme::color(ToolkitTheme::scheme().error));
        } else {
            pill(Chip::category, QStringLiteral("inbox"), QStringLiteral("收集箱"),
                ToolkitTheme::color(ToolkitTheme::data().paint.accentText));
        }
    }
    if (item.todo.assignedToUserId > 0) {
        const QSize size = AssignedToChip::chipSize(assigneeLook(item, state));
        chips.append(Chip { Chip::assignee, {}, {}, {}, QSize(std::min(size.width(), width), size.height()) });
    }
    if (item.tagList) {
        for (const Tag &tag : *item.tagList) {
            pill(Chip::tag, QString(), tag.title, ColorUtil::fromTag(tag));
        }
    }
    return chips;
}

// Where the chips stand when they wrap in a line `width` wide from (left, top), 4 apart in both
// directions, each centred in the height of its run; and the bottom of the last run.
QList<QRect> wrapChips(const QList<Chip> &chips, int left, int top, int width, int *bottom = nullptr)
{
    QList<QRect> rects;
    int x = left;
    int y = top;
    int runStart = 0;
    int runHeight = 0;
    const auto closeRun = [&](int end) {
        for (int i = runStart; i < end; ++i) {
            rects[i].moveTop(y + (runHeight - rects[i].height()) / 2);
        }
    };
    for (int i = 0; i < chips.size(); ++i) {
        const QSize size = chips.at(i).size;
        if (x > left && x + size.width() > left + width) {
            closeRun(i);
            y += runHeight + 4;
            x = left;
            runStart = i;
            runHeight = 0;
        }
        rects.append(QRect(QPoint(x, y), size));
        runHeight = std::max(runHeight, size.height());
        x += size.width() + 4;
    }
    closeRun(int(chips.size()));
    if (bottom) {
        *bottom = y + runHeight;
    }
    return rects;
}

int chipLineHeight(const TodoWithCategory &item, const TaskItemOptions &o, const TaskRowPainter::RowState &state,
    int width)
{
    int bottom = 0;
    wrapChips(chipsOf(item, o, state, width), 0, 0, width, &bottom);
    return bottom;
}

// The chips of category, assignee and tags, wrapping in the line from `left` to `right`.
void paintChips(QPainter *p, int left, int top, int right, const TodoWithCategory &item, const TaskItemOptions &o,
    const TaskRowPainter::RowState &state, const RowInks &inks)
{
    const RowFont chipsFont = chipFont();
    const QFont &font = chipsFont.font;
    const QFontMetrics &fm = chipsFont.metrics;
    const int width = right - left;
    const QList<Chip> chips = chipsOf(item, o, state, width);
    const QList<QRect> rects = wrapChips(chips, left, top, width);
    for (int i = 0; i < chips.size(); ++i) {
        const Chip &chip = chips.at(i);
        const QRect &r = rects.at(i);
        if (chip.kind == Chip::assignee) {
            // The members' chip, its ink made to read on its capsule in this row.
            AssignedToChip::Look look = assigneeLook(item, state);
            const QColor base = AssignedToChip::contentColor();
            const Argb pill = ExtraColors::lerpColor(
                inks.background.rgba(), base.rgba() | 0xFF000000u, inks.dimmed ? 0.036 : 0.12);
            const double ratio = inks.dimmed ? PaintColors::kIconContrast : PaintColors::kTextContrast;
            look.background = QColor::fromRgba(pill);
            look.content = QColor::fromRgba(ReadableColors::fadedOver(
                base.rgba() | 0xFF000000u, inks.dimmed ? 0.21 : 0.7, pill, ratio));
            AssignedToChip::paintChip(*p, r, look);
            continue;
        }
        const auto [pill, color] = inks.chip(ToolkitTheme::inkFor(chip.color));
        const int iconW = chip.icon.isEmpty() ? 0 : 12 + 4;
        paintPillFill(p, r, pill);
        if (!chip.icon.isEmpty()) {
            paintIcon(p, chip.icon, color, QRect(r.left() + 8, r.center().y() - 6, 12, 12));
        }
        p->setPen(color);
        p->setFont(font);
        p->drawText(QRect(r.left() + 8 + iconW, r.top(), r.width() - 16 - iconW, r.height()), Qt::AlignVCenter,
            fm.elidedText(chip.text, Qt::ElideRight, r.width() - 16 - iconW));
    }
}

// A row whose sub-tasks failed to load: the error's text, up to three lines, 8 above and below.
int subErrorHeight(const QString &error, int width)
{
    const RowFont font = contentFont();
    const int lines = std::max<int>(1, static_cast<int>(layoutLines(error, font, width - 32, 3).size()));
    return 8 + lines * font.metrics.lineSpacing() + 8;
}

} // namespace

TaskGroupDecoration TaskGroupDecoration::forKey(const QString &groupKey)
{
    const ExtraColors &c = ToolkitTheme::extra();
    if (groupKey == QLatin1String("task_group_title_top")) {
        return { QStringLiteral("trob_on"), QColor::fromRgba(c.pin), {}, {}, none, {}, 14 };
    }
    if (groupKey == QLatin1String("task_group_title_expired")) {
        // The overdue batch also moves the tasks to another day: a calendar after its text.
        return { QStringLiteral("warning"), QColor::fromRgba(c.importance), QStringLiteral("删除｜归档｜顺延"),
            QColor::fromRgba(c.dateExpired), overdue, QStringLiteral("date"), 14 };
    }
    if (groupKey == QLatin1String("task_group_title_completed")) {
        return { QStringLiteral("check"), QColor::fromRgba(c.done), QStringLiteral("删除｜归档"),
            QColor::fromRgba(c.archiveAction), done, doneBatchIcon(), 14 };
    }
    if (groupKey == QLatin1String("task_group_title_deprecated")) {
        return { QStringLiteral("remove_circle"), QColor::fromRgba(c.abandon), QStringLiteral("删除｜归档"),
            QColor::fromRgba(c.archiveAction), done, doneBatchIcon(), 14 };
    }
    return {};
}

QString TaskGroupDecoration::doneBatchIcon()
{
    return QStringLiteral("down");
}

TaskRowPainter::ContentSettings TaskRowPainter::ContentSettings::current()
{
    ContentSettings s;
    s.showContent = SpUtil::getBool(QStringLiteral("todo_todo_show_content"), true);
    s.titleMaxLines = linesFor(SpUtil::getInt(QStringLiteral("todo_todo_title_max_line"), 1));
    s.contentMaxLines = linesFor(SpUtil::getInt(QStringLiteral("todo_todo_content_max_line"), 2));
    return s;
}

QString TaskRowPainter::subTaskCountText(const RowState &state)
{
    return QStringLiteral("%1/%2").arg(state.subCompleted).arg(state.subCount);
}

QColor TaskRowPainter::importanceColor(qint64 level)
{
    const ExtraColors &c = ToolkitTheme::extra();
    const qint64 l = std::clamp<qint64>(level, 0, 2);
    return QColor::fromRgba(l == 0 ? c.priorityLow : l == 1 ? c.priorityMedium : c.priorityHigh);
}

QString TaskRowPainter::plainContent(const Todo &todo)
{
    if (todo.content.isEmpty()) {
        return {};
    }
    // Parsing the document for every row on every layout would dominate long lists.
    static QCache<QString, QString> cache(4000);
    if (const QString *hit = cache.object(todo.content)) {
        return *hit;
    }
    const QString plain = RichTextUtil::getPlainTextFromQuillContent(todo.content).trimmed();
    cache.insert(todo.content, new QString(plain));
    return plain;
}

QString TaskRowPainter::dateText(const Todo &t, const TaskItemOptions &o, qint64 timeDisplayMode)
{
    if (!hasFullDate(t) || !(o.showDate || t.timeHour != -1)) {
        return {};
    }
    if (t.isPeriod == 1) {
        return MyTimeUtil::coreDataTaskPeriodTime2Str({ .day = t.dateDay, .day2 = t.dateDay2, .hour = t.timeHour,
            .hour2 = t.timeHour2, .isAllDay = t.isAllDay == 1, .minute = t.timeMinute, .minute2 = t.timeMinute2,
            .month = t.dateMonth, .month2 = t.dateMonth2, .year = t.dateYear, .year2 = t.dateYear2 });
    }
    return MyTimeUtil::coreDataTaskStartTime2Str({ .day = t.dateDay, .hour = t.timeHour, .minute = t.timeMinute,
        .month = t.dateMonth, .year = t.dateYear, .isSimple = o.small(), .showDate = o.showDate,
        .timeDisplayMode = timeDisplayMode });
}

int TaskRowPainter::taskRowHeight(const TodoWithCategory &item, const TaskItemOptions &o, const RowState &state,
    const ContentSettings &s, int rowWidth)
{
    const Metrics m = metricsOf(o);
    const int width = rowWidth - kLevelIndent * std::max(0, state.level);
    if (!state.subError.isEmpty()) {
        return subErrorHeight(state.subError, width);
    }
    const Shown shown = shownParts(item, o, s, state, false);
    int h = 1; // divider
    if (!state.parentTitle.isEmpty() && o.showParent) {
        h += 8 + parentFont().metrics.height();
    }
    const RowFont title = titleFont(o);
    int titleLines = 1;
    if (s.titleMaxLines > 1) {
        titleLines = std::max<int>(
            1, static_cast<int>(
                   layoutLines(item.todo.title, title, titleWidth(o, width, hasArrow(item, o)), s.titleMaxLines)
                       .size()));
    }
    h += std::max(m.mainLine, titleLines * title.metrics.lineSpacing() + 16);
    if (!shown.content.isEmpty()) {
        const RowFont content = contentFont();
        const int lines = std::max<int>(1,
            static_cast<int>(
                layoutLines(shown.content, content, width - m.leadInset - m.trailInset, s.contentMaxLines).size()));
        h += lines * content.metrics.lineSpacing() + (o.small() ? 4 : 8);
    }
    if (shown.dateLine) {
        h += dateFont(o).metrics.height() + 8;
    }
    if (shown.chips) {
        h += chipLineHeight(item, o, state, width - m.leadInset - m.trailInset) + 8;
    }
    return h;
}

QList<QRect> TaskRowPainter::chipRects(const QRect &rowRect, const TodoWithCategory &item, const TaskItemOptions &o,
    const RowState &state, const ContentSettings &s)
{
    if (!showsChips(item, o)) {
        return {};
    }
    const Metrics m = metricsOf(o);
    const QRect rect = indented(rowRect, state);
    const int width = rect.width() - m.leadInset - m.trailInset;
    // The chip line is the row's last, with 8 below it.
    const int top = rowRect.top() + taskRowHeight(item, o, state, s, rowRect.width()) - 8
        - chipLineHeight(item, o, state, width);
    return wrapChips(chipsOf(item, o, state, width), rect.left() + m.leadInset, top, width);
}

void TaskRowPainter::paintCompletionBox(
    QPainter *p, const QRect &rect, const Todo &todo, const TaskItemOptions &options, const QColor &color)
{
    paintBox(p, rect, todo, options, color);
}

QRect TaskRowPainter::boxRect(const QRect &rowRect, const TaskItemOptions &o, const RowState &state)
{
    const QRect rect = indented(rowRect, state);
    const Metrics m = metricsOf(o);
    int top = rect.top() + 1;
    if (!state.parentTitle.isEmpty() && o.showParent) {
        top += 8 + parentFont().metrics.height();
    }
    return QRect(rect.left() + 4, top, m.box, m.mainLine);
}

QRect TaskRowPainter::expandRect(
    const QRect &rowRect, const TodoWithCategory &item, const TaskItemOptions &o, const RowState &state)
{
    if (!hasArrow(item, o)) {
        return {};
    }
    const QRect box = boxRect(rowRect, o, state);
    const int size = metricsOf(o).box;
    return QRect(rowRect.right() + 1 - size, box.top(), size, box.height());
}

void TaskRowPainter::paintTask(QPainter *p, const QRect &rowRect, const TodoWithCategory &item,
    const TaskItemOptions &o, const RowState &state, const ContentSettings &s)
{
    const Todo &t = item.todo;
    const Metrics m = metricsOf(o);
    const ColorScheme &scheme = ToolkitTheme::scheme();
    const QRect rect = indented(rowRect, state);
    const bool subsOpen = state.subCount > 0;
    p->save();
    // A row fading in is painted at the opacity it was handed (the painter's own, left alone).
    // Background, with the rounded bottom of the last row of a group.
    QColor bg = o.color ? *o.color : ToolkitTheme::color(scheme.surface);
    if (state.selected || state.hovered) {
        bg = QColor::fromRgba(ExtraColors::lerpColor(bg.rgba(), scheme.primary, state.selected ? 0.10 : 0.05));
    }
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(bg);
    if (state.isLast) {
        QPainterPath path;
        path.addRoundedRect(rect, 16, 16);
        path.addRect(QRect(rect.left(), rect.top(), rect.width(), rect.height() / 2));
        if (subsOpen) {
            // The sub-tasks continue the card below this corner.
            path.addRect(QRect(rect.center().x(), rect.top(), rect.right() - rect.center().x() + 1, rect.height()));
        }
        path.setFillRule(Qt::WindingFill);
        p->drawPath(path.simplified());
    } else {
        p->drawRect(rect);
    }
    if (state.subLoading) {
        // The sub-tasks are on their way: the row waits as an empty box.
        p->restore();
        return;
    }
    if (!state.subError.isEmpty()) {
        const RowFont error = contentFont();
        p->setFont(error.font);
        p->setPen(RowInks { opaqueBackground(bg) }.fixed(scheme.error, PaintColors::kTextContrast));
        int y = rect.top() + 8;
        for (const QString &line : layoutLines(state.subError, error, rect.width() - 32, 3)) {
            p->drawText(QRect(rect.left() + 16, y, rect.width() - 32, error.metrics.lineSpacing()), Qt::AlignVCenter, line);
            y += error.metrics.lineSpacing();
        }
        p->restore();
        return;
    }
    // Divider.
    p->setPen(ToolkitTheme::color(scheme.outlineVariant, 0.5));
    p->drawLine(rect.left() + m.leadInset, rect.top(), rect.right() - m.trailInset, rect.top());

    const RowInks inks { opaqueBackground(bg), dimmed(t) };
    int y = rect.top() + 1;
    if (!state.parentTitle.isEmpty() && o.showParent) {
        const RowFont parent = parentFont();
        const QFont &f = parent.font;
        const QFontMetrics &fm = parent.metrics;
        p->setFont(f);
        p->setPen(inks.muted());
        const QRect r(rect.left() + m.parentLead, y + 8, rect.width() - m.parentLead - m.parentTrail, fm.height());
        p->drawText(r, Qt::AlignVCenter, fm.elidedText(QStringLiteral("上级任务：") + state.parentTitle, Qt::ElideRight, r.width()));
        y += 8 + fm.height();
    }

    // Main line.
    const QColor boxColor = inks.faded(importanceColor(t.importantLevel), o.inDeletedPage ? 0.35 : 1.0,
        PaintColors::kIconContrast);
    const QRect box(rect.left() + 4, y, m.box, m.mainLine);
    paintBox(p, box, t, o, boxColor);
    const RowFont title = titleFont(o);
    const QFont &tf = title.font;
    const QFontMetrics &tfm = title.metrics;
    const QRect arrow = expandRect(rowRect, item, o, state);
    const int tw = titleWidth(o, rect.width(), !arrow.isEmpty());
    const QStringList titleLines = layoutLines(t.title, title, tw, s.titleMaxLines);
    const int mainHeight = std::max(m.mainLine, static_cast<int>(std::max<qsizetype>(1, titleLines.size())) * tfm.lineSpacing() + 16);
    p->setFont(tf);
    p->setPen(inks.title());
    int ty = y + (mainHeight - static_cast<int>(std::max<qsizetype>(1, titleLines.size())) * tfm.lineSpacing()) / 2;
    for (const QString &line : titleLines) {
        p->drawText(QRect(box.right() + 1, ty, tw, tfm.lineSpacing()), Qt::AlignVCenter, line);
        ty += tfm.lineSpacing();
    }
    const int markRight = arrow.isEmpty() ? rect.right() - 8 : arrow.left() - 1;
    const double pin = state.pinOpacity.value_or(showsPin(t, state) ? 1.0 : 0.0);
    if (pin > 0) {
        p->save();
        p->setOpacity(p->opacity() * pin);
        paintIcon(p, QStringLiteral("trob_on"), inks.fixed(ToolkitTheme::extra().pin, PaintColors::kIconContrast),
            QRect(markRight + 1 - m.markSize, y + (mainHeight - m.markSize) / 2, m.markSize, m.markSize));
        p->restore();
    }
    if (!arrow.isEmpty()) {
        const int size = o.small() ? 18 : 20;
        const QRect glyph(arrow.center().x() - size / 2 + 1, arrow.center().y() - size / 2 + 1, size, size);
        p->save();
        p->translate(QRectF(glyph).center());
        p->rotate(RowAnimations::arrowAngle(state.expanded, state.arrowProgress));
        p->translate(-QRectF(glyph).center());
        paintIcon(p, QStringLiteral("right"), inks.faded(onSurface(), 0.5, PaintColors::kIconContrast), glyph);
        p->restore();
    }
    y += mainHeight;

    const Shown shown = shownParts(item, o, s, state);
    const int lead = rect.left() + m.leadInset;
    const int lineWidth = rect.width() - m.leadInset - m.trailInset;
    if (!shown.content.isEmpty()) {
        const RowFont content = contentFont();
        const QFontMetrics &cfm = content.metrics;
        p->setFont(content.font);
        p->setPen(inks.content());
        for (const QString &line : layoutLines(shown.content, content, lineWidth, s.contentMaxLines)) {
            p->drawText(QRect(lead, y, lineWidth, cfm.lineSpacing()), Qt::AlignVCenter, line);
            y += cfm.lineSpacing();
        }
        y += o.small() ? 4 : 8;
    }
    if (shown.dateLine) {
        const RowFont date = dateFont(o);
        const QFont &df = date.font;
        const QFontMetrics &dfm = date.metrics;
        const bool expired = !dimmed(t)
            && MyTimeUtil::isDateExpired(t.dateYear, t.dateMonth, t.dateDay, t.dateYear2, t.dateMonth2, t.dateDay2,
                t.isPeriod == 1);
        p->setFont(df);
        p->setPen(expired ? inks.fixed(ToolkitTheme::extra().dateExpired, PaintColors::kTextContrast) : inks.muted());
        int x = lead;
        if (!shown.date.isEmpty()) {
            const int w = std::min(dfm.horizontalAdvance(shown.date), lineWidth);
            p->drawText(QRect(x, y, w, dfm.height()), Qt::AlignVCenter, shown.date);
            x += w + 8;
        }
        if (t.dateYear != 0 && t.todoNoticeList != QLatin1String("[]") && !t.todoNoticeList.isEmpty()) {
            const QColor c = t.syncState != 100
                ? inks.fixed(ToolkitTheme::extra().deleteColor, PaintColors::kIconContrast)
                : inks.mark();
            paintIcon(p, QStringLiteral("info"), c, QRect(x, y + (dfm.height() - m.markSize) / 2, m.markSize, m.markSize));
            x += m.markSize + 8;
        }
        if (t.repeatMode != 0) {
            paintIcon(p, QStringLiteral("sync"), inks.mark(), QRect(x, y + (dfm.height() - m.markSize) / 2, m.markSize, m.markSize));
            x += m.markSize + 8;
        }
        if (state.subCount > 0) {
            paintIcon(p, QStringLiteral("sub_task"), inks.mark(),
                QRect(x, y + (dfm.height() - m.markSize) / 2, m.markSize, m.markSize));
            x += m.markSize + 8;
            if (!o.small()) {
                p->setPen(inks.muted());
                p->drawText(QRect(x, y, std::max(0, lead + lineWidth - x), dfm.height()), Qt::AlignVCenter,
                    subTaskCountText(state));
            }
        }
        y += dfm.height() + 8;
    }
    if (shown.chips) {
        paintChips(p, lead, y, rect.right() + 1 - m.trailInset, item, o, state, inks);
    }
    p->restore();
}

void TaskRowPainter::paintGroupTitle(QPainter *p, const QRect &rect, const TaskGroupTitle &title)
{
    const ColorScheme &scheme = ToolkitTheme::scheme();
    const QRect bar(rect.left(), rect.bottom() - 39, rect.width(), 40);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(ToolkitTheme::color(scheme.surface));
    QPainterPath path;
    path.addRoundedRect(bar, 16, 16);
    if (title.expanded) {
        path.addRect(QRect(bar.left(), bar.center().y(), bar.width(), bar.height() / 2));
        path.setFillRule(Qt::WindingFill);
    }
    p->drawPath(path.simplified());
    int x = bar.left() + 12;
    if (!title.decoration.icon.isEmpty()) {
        // The group's colour where it reads as an icon on the bar, else a tone of it that does.
        const QColor icon = QColor::fromRgba(RowInks::readableTone(
            title.decoration.iconColor.rgba(), scheme.surface | 0xFF000000u, PaintColors::kIconContrast));
        paintIcon(p, title.decoration.icon, icon, QRect(x, bar.center().y() - 10, 20, 20));
        x += 20 + 4;
    } else {
        x += 8;
    }
    x += 4;
    const RowFont heading = rowFont(ToolkitTheme::data().titleSmall, 700);
    const QFont &tf = heading.font;
    const QFontMetrics &tfm = heading.metrics;
    p->setFont(tf);
    p->setPen(ToolkitTheme::color(scheme.onSurfaceVariant));
    const int titleW = tfm.horizontalAdvance(title.title);
    p->drawText(QRect(x, bar.top(), titleW, bar.height()), Qt::AlignVCenter, title.title);
    x += titleW + 12;
    const QRect button = groupButtonRect(rect, title);
    const RowFont label = parentFont();
    const QFont &lf = label.font;
    if (!button.isEmpty()) {
        // A chip like the rows' own: its text, and the icon 4 after it, in a tone of the colour
        // that reads on the pill.
        const TaskGroupDecoration &d = title.decoration;
        const auto [pill, ink] = RowInks { ToolkitTheme::color(scheme.surface) }.chip(d.buttonColor);
        paintPillFill(p, button, pill);
        p->setFont(lf);
        p->setPen(ink);
        const int textW = label.metrics.horizontalAdvance(d.buttonText);
        p->drawText(QRect(button.left() + 10, button.top(), textW, button.height()), Qt::AlignCenter, d.buttonText);
        if (!d.buttonIcon.isEmpty()) {
            paintIcon(p, d.buttonIcon, ink,
                QRect(button.left() + 10 + textW + 4, button.center().y() - d.buttonIconSize / 2 + 1, d.buttonIconSize,
                    d.buttonIconSize));
        }
    }
    // Count and arrow at the trailing side.
    const QRect arrow(bar.right() - 8 - 20, bar.center().y() - 10, 20, 20);
    p->save();
    p->translate(arrow.center());
    p->rotate(title.arrowAngle.value_or(title.expanded ? 90 : 0));
    p->translate(-arrow.center());
    paintIcon(p, QStringLiteral("right"), ToolkitTheme::color(scheme.onSurfaceVariant), arrow);
    p->restore();
    p->setFont(lf);
    p->setPen(ToolkitTheme::color(scheme.onSurfaceVariant));
    const QString count = QString::number(title.count);
    const int cw = label.metrics.horizontalAdvance(count);
    p->drawText(QRect(arrow.left() - 2 - cw, bar.top(), cw, bar.height()), Qt::AlignVCenter, count);
    p->restore();
}

QRect TaskRowPainter::groupButtonRect(const QRect &rect, const TaskGroupTitle &title)
{
    if (title.decoration.buttonText.isEmpty()) {
        return {};
    }
    const QRect bar(rect.left(), rect.bottom() - 39, rect.width(), 40);
    int x = bar.left() + 12 + (title.decoration.icon.isEmpty() ? 8 : 24) + 4;
    x += rowFont(ToolkitTheme::data().titleSmall, 700).metrics.horizontalAdvance(title.title) + 12;
    const TaskGroupDecoration &d = title.decoration;
    // The icon stands inside the pill, so a press on it is a press on the button.
    const int w = parentFont().metrics.horizontalAdvance(d.buttonText) + 20 + (d.buttonIcon.isEmpty() ? 0 : 4 + d.buttonIconSize);
    return QRect(x, bar.center().y() - 12, w, 24);
}

} // namespace tarnwick
