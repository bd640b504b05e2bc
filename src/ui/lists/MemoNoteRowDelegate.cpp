/*
 * Draws the section titles, memo cards and note cards of a list, and hands task rows to a separate
 * task delegate. Sizing and painting both run the same layout functions at the row's width, with
 * nothing cached between them, so the reserved height and the drawn content have to come from the
 * same spacings. Those functions return vertical offsets from the card's top, where 0 stands for
 * an absent part. Memo and note rows are wrapped in a callback that is offered to the swipe helper
 * first and run directly when the helper declines.
 */
#include "ui/lists/MemoNoteRowDelegate.h"

#include "core/calendar/MyTimeUtil.h"
#include "core/shell/ReadableColors.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/RichTextUtil.h"
#include "ui/lists/MemoNoteSectionModel.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowSwipe.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tarnwick {

namespace {

// Inset on the left and the right of a card: text and chips get the width less two of these, so
// 328 in a row 360 wide.
constexpr int kPad = 16;
constexpr int kTitleGap = 16;
constexpr int kTitleBar = 40;
constexpr qreal kRadius = 16;
constexpr int kChipHeight = 22;
// Used both between chips in a row and between rows of chips, so a second row starts at 22 + 4 =
// 26.
constexpr int kMemoChipGap = 4;

const ThemeData &theme() { return ToolkitTheme::data(); }
QColor col(Argb argb, double opacity = 1.0) { return ToolkitTheme::color(argb, opacity); }

// The card's ink at `opacity` (the quiet look of the meta lines), yet readable on the card:
// secondary lines at 3:1, text at 4.5:1.
QColor memoMetaInk(double opacity, double minRatio)
{
    const ColorScheme &s = ToolkitTheme::scheme();
    // fromRgba keeps the alpha of the value, which QColor's own QRgb constructor would drop.
    return QColor::fromRgba(ReadableColors::fadedOver(s.onSurface, opacity, s.surface, minRatio));
}

// Outline of a card, clockwise from the top left. Each corner is a quadratic curve whose control
// point is the corner itself; with a radius of 0 the curve shrinks to a point and the corner is
// square, so neighbouring rows can join into one card.
QPainterPath card(const QRectF &r, bool roundTop, bool roundBottom)
{
    const qreal top = roundTop ? kRadius : 0;
    const qreal bottom = roundBottom ? kRadius : 0;
    QPainterPath p;
    p.moveTo(r.left() + top, r.top());
    p.lineTo(r.right() - top, r.top());
    p.quadTo(r.right(), r.top(), r.right(), r.top() + top);
    p.lineTo(r.right(), r.bottom() - bottom);
    p.quadTo(r.right(), r.bottom(), r.right() - bottom, r.bottom());
    p.lineTo(r.left() + bottom, r.bottom());
    p.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bottom);
    p.lineTo(r.left(), r.top() + top);
    p.quadTo(r.left(), r.top(), r.left() + top, r.top());
    p.closeSubpath();
    return p;
}

// A wrapped paragraph of at most `maxLines` lines.
struct Paragraph
{
    // Null for empty text, which drawParagraph takes as nothing to draw. The unique_ptr also makes
    // a Paragraph movable but not copyable.
    std::unique_ptr<QTextLayout> layout;
    // Lines to be drawn; the layout itself holds one more when `overflow` is set.
    int lines = 0;
    bool overflow = false;
    qreal height = 0;
};

// Breaks the text into lines of `width` and stops once it knows whether more than `maxLines` are
// needed. With maxLines 3 and text for five lines, the fourth createLine is still valid, so
// `overflow` is set while `lines` stays 3 and the height is three line spacings. Empty text gives
// a height of 0.
Paragraph wrap(const QString &text, const QFont &font, qreal width, int maxLines)
{
    Paragraph p;
    if (text.isEmpty()) {
        return p;
    }
    // A layout breaks lines only at line separators, not at the text's own line breaks.
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    p.layout = std::make_unique<QTextLayout>(lines, font);
    QTextOption option;
    // Breaks inside a word when it is wider than the line, so a long unbroken string cannot run
    // out of the card.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.layout->setTextOption(option);
    p.layout->beginLayout();
    const qreal leading = QFontMetricsF(font).lineSpacing();
    while (true) {
        QTextLine line = p.layout->createLine();
        if (!line.isValid()) {
            break;
        }
        if (p.lines == maxLines) {
            p.overflow = true;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, 1e9)); // laid out only to learn that it exists
            break;
        }
        line.setLineWidth(width);
        // QTextLayout does not stack lines by itself; each is placed here by its number times the
        // line spacing, which is also what the height is computed from.
        line.setPosition(QPointF(0, p.lines * leading));
        ++p.lines;
    }
    p.layout->endLayout();
    p.height = p.lines * leading;
    return p;
}

// Draws the paragraph; the last line fades out when text was cut.
void drawParagraph(QPainter *painter, const Paragraph &p, QPointF at, const QColor &color)
{
    if (!p.layout) {
        return;
    }
    painter->save();
    painter->setPen(color);
    // Runs to `lines` and not to the layout's own line count, which leaves out the extra line made
    // to detect the overflow.
    for (int i = 0; i < p.lines; ++i) {
        const QTextLine line = p.layout->lineAt(i);
        if (p.overflow && i == p.lines - 1) {
            // The gradient is in painter coordinates, so it starts at the paragraph's x and ends
            // where the line's text ends; a short last line therefore fades over its own length
            // and not over the full width.
            QLinearGradient fade(at.x(), 0, at.x() + line.naturalTextWidth(), 0);
            fade.setColorAt(0, color);
            QColor clear = color;
            clear.setAlphaF(0);
            fade.setColorAt(1, clear);
            painter->setPen(QPen(QBrush(fade), 1));
        }
        line.draw(painter, at);
    }
    painter->restore();
}

// A memo's content is taken as it stands, while other types are converted from Quill content to
// plain text. Both the note layout and noteText go through here, so the reported text matches the
// source of the drawn one.
QString plainContent(const TodoWithCategory &item)
{
    return item.todo.type == qint64(CoreDataType::memo) ? item.todo.content
                                                        : RichTextUtil::getPlainTextFromQuillContent(item.todo.content);
}

struct Chip
{
    QString icon;
    QString text;
    QColor color;
};

// Category first, then the tags in their stored order. With `showCategory` the list has at least
// one chip, because an item without a category gets the inbox chip.
QList<Chip> chipsOf(const TodoWithCategory &item, bool showCategory)
{
    QList<Chip> chips;
    if (showCategory) {
        if (item.category) {
            chips.append({ QStringLiteral("category"), item.category->title,
                ToolkitTheme::inkFor(ColorUtil::fromCategory(item.category)) });
        } else {
            chips.append(
                { QStringLiteral("inbox"), QStringLiteral("收集箱"), col(theme().paint.accentText) });
        }
    }
    // An absent tag list is read as an empty one.
    for (const Tag &tag : item.tagList.value_or(QList<Tag> {})) {
        chips.append({ QString(), tag.title, ToolkitTheme::inkFor(ColorUtil::fromTag(tag)) });
    }
    return chips;
}

QFont memoChipFont() { return ToolkitTheme::font(theme().labelLarge); }

// Text is capped at 160, and drawChips elides what exceeds it. A chip with an icon and text 200
// wide comes to 8 + 18 + 160 + 8 = 194. The paddings and the icon's 18 are repeated in drawChips
// and have to change together.
qreal chipWidth(const Chip &chip)
{
    const qreal text = std::min<qreal>(QFontMetricsF(memoChipFont()).horizontalAdvance(chip.text), 160);
    return 8 + (chip.icon.isEmpty() ? 0 : 14 + 4) + text + 8;
}

// Lays chips out in rows of `width`; returns each chip's rectangle relative to the origin.
QList<QRectF> placeChips(const QList<Chip> &chips, qreal width)
{
    QList<QRectF> rects;
    qreal x = 0, y = 0;
    for (const Chip &chip : chips) {
        // A chip wider than the whole row is narrowed to it, and its text is elided when drawn.
        const qreal w = std::min(chipWidth(chip), width);
        // The test for x > 0 keeps a chip that starts a row from wrapping again and leaving an
        // empty row. In a width of 200, chips of 90, 80 and 60 land at x 0 and 94, then at x 0 of
        // the second row, since 178 + 60 is over 200.
        if (x > 0 && x + w > width) {
            x = 0;
            y += kChipHeight + kMemoChipGap;
        }
        rects.append(QRectF(x, y, w, kChipHeight));
        x += w + kMemoChipGap;
    }
    return rects;
}

// Chips are placed top to bottom, so the last one is in the lowest row and its bottom is the full
// height: 22 for one row, 48 for two.
qreal chipsHeight(const QList<Chip> &chips, qreal width)
{
    const QList<QRectF> rects = placeChips(chips, width);
    return rects.isEmpty() ? 0 : rects.last().bottom();
}

// Places the chips again with placeChips, so `width` has to be the one given to chipsHeight, or
// the rows could differ from the space reserved for them.
void drawChips(QPainter *painter, const QList<Chip> &chips, QPointF at, qreal width)
{
    const QList<QRectF> rects = placeChips(chips, width);
    painter->save();
    painter->setFont(memoChipFont());
    const QFontMetricsF fm(memoChipFont());
    for (int i = 0; i < chips.size(); ++i) {
        const QRectF r = rects[i].translated(at);
        QColor fill = chips[i].color;
        fill.setAlphaF(0.1);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(r, kChipHeight / 2.0, kChipHeight / 2.0);
        qreal x = r.left() + 8;
        if (!chips[i].icon.isEmpty()) {
            // Passing the device's pixel ratio lets the icon be made for the resolution of the
            // screen being painted.
            const QPixmap icon = IconUtil::pixmap(chips[i].icon, chips[i].color, 14, painter->device()->devicePixelRatioF());
            painter->drawPixmap(QPointF(x, r.center().y() - 7), icon);
            x += 18;
        }
        painter->setPen(chips[i].color);
        // What is left between the icon and the right padding; it matches the measured text unless
        // chipWidth capped it or placeChips narrowed the chip.
        const QRectF textRect(x, r.top(), r.right() - 8 - x, r.height());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            fm.elidedText(chips[i].text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

QFont createdFont() { return ToolkitTheme::font(theme().labelMedium); }
QFont memoTitleFont() { return ToolkitTheme::font(theme().titleSmall, 700); }
QFont memoTextFont() { return ToolkitTheme::font(theme().bodyMedium); }
QFont noteTextFont() { return ToolkitTheme::font(theme().bodySmall); }

int lineHeight(const QFont &font) { return QFontMetrics(font).height(); }

// Memo row: divider, creation line, title, up to 10 lines of text.
struct MemoLayout
{
    qreal created = 0;
    // Stays 0 when the memo has no title. Offsets start at 17, so paint can use title > 0 as the
    // test for one.
    qreal title = 0;
    Paragraph text;
    qreal height = 0;
};

// Adds up the row from the top: 1 for the divider and 16 of padding, the creation line and 12, the
// title and 8 if there is one, the text, then 16 below. The 8 and 12 appear again in paint, where
// the top of the text is worked out, and have to be kept equal.
MemoLayout layoutMemo(const TodoWithCategory &item, qreal width)
{
    MemoLayout m;
    qreal y = 1 + 16;
    m.created = y;
    y += lineHeight(createdFont()) + 12;
    if (!item.todo.title.isEmpty()) {
        m.title = y;
        y += lineHeight(memoTitleFont()) + 8;
    }
    m.text = wrap(item.todo.content, memoTextFont(), width - 2 * kPad, 10);
    m.height = y + m.text.height + 16;
    return m;
}

// Note row: creation line (and pin), title, up to 3 lines of text, chips.
struct NoteLayout
{
    qreal created = 0;
    qreal title = 0;
    qreal text = 0;
    Paragraph paragraph;
    // 0 when there are no chips, which paint tests before drawing them.
    qreal chips = 0;
    qreal height = 0;
};

// Unlike a memo, a note keeps the height of its title line even when the title is empty. The
// height is that of the card alone; sizeHint adds the gap above separate cards.
NoteLayout layoutNote(const TodoWithCategory &item, qreal width, bool showCategory)
{
    NoteLayout n;
    const qreal inner = width - 2 * kPad;
    qreal y = 14;
    n.created = y;
    y += lineHeight(createdFont()) + 6;
    n.title = y;
    y += lineHeight(memoTitleFont()) + 4;
    n.paragraph = wrap(plainContent(item), noteTextFont(), inner, 3);
    n.text = y;
    y += n.paragraph.height;
    const QList<Chip> chips = chipsOf(item, showCategory);
    if (!chips.isEmpty()) {
        y += 8;
        n.chips = y;
        y += chipsHeight(chips, inner);
    }
    n.height = y + 14;
    return n;
}

// A row's card: the fill, the hover ink, and the divider along its top unless it stands alone.
void drawCard(QPainter *painter, const QRectF &r, bool roundTop, bool roundBottom, bool hovered, bool divider)
{
    const ColorScheme &scheme = theme().scheme;
    const QPainterPath shape = card(r, roundTop, roundBottom);
    painter->fillPath(shape, col(scheme.surface));
    // The hover ink is a translucent layer over the fill, so it has to come second.
    if (hovered) {
        painter->fillPath(shape, col(scheme.onSurface, 0.04));
    }
    if (divider) {
        painter->setPen(QPen(col(scheme.outlineVariant), 1));
        // The half pixel puts the centre of the line, 1 wide, in the middle of a pixel row, which
        // keeps it sharp under antialiasing.
        painter->drawLine(QPointF(r.left() + kPad, r.top() + 0.5), QPointF(r.right() - kPad, r.top() + 0.5));
    }
}

// A size can be asked for before the option carries a rectangle. The widget's width then stands
// in, or 360 without a widget, so that text is not wrapped to a width of 0.
qreal rowWidth(const QStyleOptionViewItem &option)
{
    if (option.rect.width() > 0) {
        return option.rect.width();
    }
    return option.widget ? option.widget->width() : 360;
}

} // namespace

MemoNoteRowDelegate::MemoNoteRowDelegate(MemoNoteSectionModel *model, Options options, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_options(options)
{
}

QString MemoNoteRowDelegate::createdLine(const TodoWithCategory &item)
{
    return QStringLiteral("创建于 · ") + MyTimeUtil::coreDataGeneratedTimestamp2Str(item.todo.generateTime);
}

QString MemoNoteRowDelegate::noteText(const TodoWithCategory &item) { return plainContent(item); }

QSize MemoNoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int r = index.row();
    const qreal width = rowWidth(option);
    if (m_model->isTitle(r)) {
        return QSize(int(width), kTitleGap + kTitleBar);
    }
    // Title rows have returned by now, so a row inside the model has an item and the pointer is
    // not null.
    const TodoWithCategory &item = *m_model->item(r);
    const TaskRowSwipe *swipe = m_tasks ? m_tasks->swipe() : nullptr;
    if (item.todo.type == qint64(CoreDataType::memo)) {
        // Rounded up, because a height cut to whole pixels could clip the bottom of the card's
        // content.
        return TaskRowSwipe::heightShared(
            swipe, item.todo, QSize(int(width), int(std::ceil(layoutMemo(item, width).height))));
    }
    if (item.todo.type == qint64(CoreDataType::note)) {
        const int gap = m_options.separateNoteCards ? m_options.cardGap : 0;
        return TaskRowSwipe::heightShared(swipe, item.todo,
            QSize(int(width), gap + int(std::ceil(layoutNote(item, width, m_options.showCategory).height))));
    }
    // Without a task delegate a task row takes no height, and paint draws nothing for it.
    return m_tasks ? m_tasks->sizeHint(option, index) : QSize(int(width), 0);
}

void MemoNoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int r = index.row();
    // Comes before painter->save(), so this early return has nothing to restore; each later return
    // restores the painter first.
    if (m_tasks && m_model->taskAt(r)) {
        m_tasks->paint(painter, option, index);
        return;
    }
    const ColorScheme &scheme = theme().scheme;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF rect = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The delegate does not hold its view, so the animations get the viewport from the widget in
    // the option on each paint.
    if (auto *view = qobject_cast<const QAbstractItemView *>(option.widget)) {
        m_titleArrows.setViewport(view->viewport());
        m_pins.setViewport(view->viewport());
    }

    if (m_model->isTitle(r)) {
        const MemoNoteSectionModel::Section &section = m_model->sectionOf(r);
        const bool expanded = m_model->isExpanded(section.key);
        const QRectF bar(rect.left(), rect.top() + kTitleGap, rect.width(), kTitleBar);
        // The bottom is rounded only while the section is closed; when open, its rows continue the
        // card below.
        drawCard(painter, bar, true, !expanded, hovered, false);
        qreal x = bar.left() + kPad;
        if (m_options.titleIcons) {
            static const char *const kIcons[] = { "task_off", "memo_off", "note_off" };
            // The type's number less one picks the icon, so 2 gives "memo_off". Numbers outside 1
            // to 3 are held at the ends of the table and cannot index past it.
            const QString icon = QString::fromLatin1(kIcons[std::clamp(int(section.type) - 1, 0, 2)]);
            painter->drawPixmap(QPointF(x, bar.center().y() - 9),
                IconUtil::pixmap(icon, col(scheme.onSurfaceVariant), 18, painter->device()->devicePixelRatioF()));
            // The icon's 18 and a gap of 8.
            x += 26;
        }
        // Arrow, count, title from the right.
        const QPixmap arrow = IconUtil::pixmap(
            QStringLiteral("right"), col(scheme.onSurfaceVariant), 20, painter->device()->devicePixelRatioF());
        // The right side is laid out first and the title gets the rest. With the bar ending at 360
        // the arrow's centre is at 334; a count 20 wide then starts at 334 - 10 - 8 - 20 = 296,
        // and the title has to end by 288.
        const QPointF arrowCentre(bar.right() - kPad - 10, bar.center().y());
        painter->save();
        painter->translate(arrowCentre);
        // The origin has been moved to the arrow's centre and the pixmap, 20 in size, is drawn
        // from -10, so it turns in place: 0 degrees points right and 90 points down. The inner
        // save and restore keep the rotation off the text drawn next.
        painter->rotate(90.0 * m_titleArrows.fade(section.key, expanded));
        painter->drawPixmap(QPointF(-10, -10), arrow);
        painter->restore();
        const QFont countFont = ToolkitTheme::font(theme().labelLarge);
        const QString count = QString::number(section.todos.size());
        const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
        const qreal countLeft = arrowCentre.x() - 10 - 8 - countWidth;
        painter->setFont(countFont);
        painter->setPen(col(scheme.onSurface));
        painter->drawText(QRectF(countLeft, bar.top(), countWidth + 1, bar.height()), Qt::AlignVCenter, count);
        const QFont font = memoTitleFont();
        painter->setFont(font);
        painter->setPen(col(scheme.onSurfaceVariant));
        const QRectF titleRect(x, bar.top(), countLeft - 8 - x, bar.height());
        painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(font).elidedText(section.title, Qt::ElideRight, titleRect.width()));
        painter->restore();
        return;
    }

    const TodoWithCategory &item = *m_model->item(r);
    const bool last = m_model->isLastOfSection(r);
    const qreal inner = rect.width() - 2 * kPad;

    const TaskRowSwipe *swipe = m_tasks ? m_tasks->swipe() : nullptr;
    if (item.todo.type == qint64(CoreDataType::memo)) {
        // Captures by reference and is used only within this call. It draws the whole row, card
        // included, so it serves both as the swipe helper's callback and as the plain way to
        // paint.
        const auto paintRow = [&] {
            const MemoLayout m = layoutMemo(item, rect.width());
            drawCard(painter, rect, false, last, hovered, true);
            const qreal x = rect.left() + kPad;
            painter->setFont(createdFont());
            painter->setPen(memoMetaInk(0.3, PaintColors::kIconContrast));
            painter->drawText(QRectF(x, rect.top() + m.created, inner, lineHeight(createdFont())),
                Qt::AlignLeft | Qt::AlignVCenter, createdLine(item));
            if (m.title > 0) {
                painter->setFont(memoTitleFont());
                painter->setPen(col(scheme.onSurface));
                painter->drawText(QRectF(x, rect.top() + m.title, inner, lineHeight(memoTitleFont())),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(memoTitleFont()).elidedText(item.todo.title, Qt::ElideRight, inner));
            }
            const qreal textTop = rect.top()
                + (m.title > 0 ? m.title + lineHeight(memoTitleFont()) + 8
                               : m.created + lineHeight(createdFont()) + 12);
            drawParagraph(painter, m.text, QPointF(x, textTop), col(scheme.onSurface, 0.8));
        };
        // The helper gets the same outline that drawCard fills, so the rounding arguments here
        // have to match those in the callback.
        if (!swipe || !swipe->paintSwiped(painter, card(rect, false, last), item, paintRow)) {
            paintRow();
        }
        painter->restore();
        return;
    }

    if (item.todo.type == qint64(CoreDataType::note)) {
        const bool separate = m_options.separateNoteCards;
        // The gap belongs to the row's rectangle but not to its card, so everything below is
        // placed from body.top(). sizeHint adds the same gap.
        const QRectF body = rect.adjusted(0, separate ? m_options.cardGap : 0, 0, 0);
        const auto paintRow = [&] {
            const NoteLayout n = layoutNote(item, rect.width(), m_options.showCategory);
            drawCard(painter, body, separate, separate || last, hovered, !separate);
            const qreal x = body.left() + kPad;
            painter->setFont(createdFont());
            painter->setPen(memoMetaInk(0.4, PaintColors::kIconContrast));
            // The 20 taken off leaves room for the pin, 14 wide, and 6 before it.
            painter->drawText(QRectF(x, body.top() + n.created, inner - 20, lineHeight(createdFont())),
                Qt::AlignLeft | Qt::AlignVCenter, createdLine(item));
            // Drawn by the fade's value and not by the pinned state, so a note just unpinned can
            // still show its mark while it fades out.
            if (const double pin = m_pins.fade(item.todo.todoIndexId, item.todo.top == 1); pin > 0) {
                painter->save();
                // Multiplied into the current opacity, so that one already set on the painter
                // still counts.
                painter->setOpacity(painter->opacity() * pin);
                painter->drawPixmap(QPointF(body.right() - kPad - 14, body.top() + n.created),
                    IconUtil::pixmap(QStringLiteral("pin"), col(theme().extraColors.pin), 14,
                        painter->device()->devicePixelRatioF()));
                painter->restore();
            }
            painter->setFont(memoTitleFont());
            painter->setPen(col(scheme.onSurface));
            painter->drawText(QRectF(x, body.top() + n.title, inner, lineHeight(memoTitleFont())),
                Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(memoTitleFont()).elidedText(item.todo.title, Qt::ElideRight, inner));
            drawParagraph(painter, n.paragraph, QPointF(x, body.top() + n.text), memoMetaInk(0.5, PaintColors::kTextContrast));
            if (n.chips > 0) {
                drawChips(
                    painter, chipsOf(item, m_options.showCategory), QPointF(x, body.top() + n.chips), inner);
            }
        };
        if (!swipe || !swipe->paintSwiped(painter, card(body, separate, separate || last), item, paintRow)) {
            paintRow();
        }
        painter->restore();
        return;
    }

    painter->restore();
}

void MemoNoteRowDelegate::setTaskDelegate(TaskItemDelegate *tasks)
{
    m_tasks = tasks;
    // Makes the task delegate a child, which Qt deletes together with this one. The pointer is
    // used at once, so it must not be null.
    m_tasks->setParent(this);
}

} // namespace tarnwick
