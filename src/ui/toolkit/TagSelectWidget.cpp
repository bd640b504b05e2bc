/*
 * Lays out tags as wrapping chips with an add chip at the end, paints them by hand and maps
 * presses back to them. No layout is stored: painting, hit testing and size queries call
 * layoutChips() anew, so they agree for the same width. The tags come from a shared stream that
 * follow() copies at construction and on every change signal; a newly added tag is not inserted
 * here but appears once the stream reports it. The selection belongs to the widget and is matched
 * by tagIndexId.
 */
#include "ui/toolkit/TagSelectWidget.h"

#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/TagListStream.h"
#include "core/categories/TagOperations.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <exception>
#include <limits>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

constexpr int kGap = 8;
constexpr int kPadX = 8;
constexpr int kPadY = 4;
constexpr int kPlus = 18;

QFont tagChipFont()
{
    return TT::font(TT::data().labelLarge);
}

// The new tag of the add chip. The tag services decide whether the title is free (a deleted tag
// gives its title up, a live one keeps it); a title they refuse is said, and a failed write is
// reported instead of being lost silently.
QCoro::Task<void> createTag(Tag tag)
{
    try {
        QCoro::Task<std::optional<Tag>> adding
            = globalProviderContainer().read(tagOperationsProvider).add(tag);
        const std::optional<Tag> stored = co_await adding;
        if (!stored) {
            ToastUtil::showError(QStringLiteral("标签「%1」已存在").arg(tag.title));
        }
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("adding a tag failed: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(QStringLiteral("添加标签失败，请重试"));
    }
}
} // namespace

TagSelectWidget::TagSelectWidget(
    QList<Tag> selection, std::function<void(const QList<Tag> &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_selection(std::move(selection))
    , m_onChanged(std::move(onChanged))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The chips wrap, so the height depends on the width; without this flag a layout would not ask
    // heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    auto &stream = globalProviderContainer().read(tagListStreamProvider);
    connect(&stream, &TagListStream::changed, this, [this] { follow(); });
    TT::follow(this, [this] { update(); });
    // The signal tells only of later changes, so whatever the stream already holds is fetched once
    // here.
    follow();
}

void TagSelectWidget::follow()
{
    auto &stream = globalProviderContainer().read(tagListStreamProvider);
    // A list takes precedence over an error: the error text is kept only while the stream has no
    // value to show.
    m_loaded = stream.value().has_value();
    m_tags = stream.value().value_or(QList<Tag> {});
    m_error = m_loaded ? QString() : stream.error();
    // Other tags can mean another number of rows, so the layout has to ask for the size again; a
    // repaint alone would keep the old height.
    updateGeometry();
    update();
}

// Compares ids only, so a tag whose title or colour has changed still matches its selected copy.
// The others keep their order and a new tag goes last: toggling A turns {A, B} into {B}, and
// toggling it again gives {B, A}.
QList<Tag> TagSelectWidget::toggled(const QList<Tag> &selection, const Tag &tag)
{
    QList<Tag> out;
    bool had = false;
    for (const Tag &t : selection) {
        if (t.tagIndexId == tag.tagIndexId) {
            had = true;
        } else {
            out.append(t);
        }
    }
    if (!had) {
        out.append(tag);
    }
    return out;
}

void TagSelectWidget::toggle(int index)
{
    // The add chip's index equals m_tags.size() and is refused here too.
    if (index < 0 || index >= m_tags.size()) {
        return;
    }
    m_selection = toggled(m_selection, m_tags[index]);
    update();
    // The callback gets the whole new selection, not just the tag that changed.
    if (m_onChanged) {
        m_onChanged(m_selection);
    }
}

void TagSelectWidget::addTag()
{
    // The save callback captures nothing of this widget, so a tag can still be stored after the
    // picker has gone. createTag() reports its own failures, and its task is not awaited.
    DialogUtil::showEditTagDialog(
        this, QStringLiteral("请输入标签名称"), [] {}, [](const Tag &tag) { createTag(tag); },
        QStringLiteral("添加标签"));
}

QSize TagSelectWidget::chipSize(const Tag &tag) const
{
    const QFontMetrics fm(tagChipFont());
    return { fm.horizontalAdvance(tag.title) + 2 * kPadX, fm.height() + 2 * kPadY };
}

// Returns one rectangle per tag in the order of m_tags, then the add chip, so the list is never
// empty. For a width of 100 and chips 50, 40 and 30 wide: the first stands at x 0, the second at
// 58 and ends at 98; the third would run from 106 to 136, so it starts the next row.
QList<QRect> TagSelectWidget::layoutChips(int width) const
{
    QList<QSize> sizes;
    for (const Tag &tag : m_tags) {
        sizes.append(chipSize(tag));
    }
    const int chipHeight = QFontMetrics(tagChipFont()).height() + 2 * kPadY;
    // The add chip is 18 + 16 = 34 wide and at least 18 + 8 = 26 high, growing with the font to
    // match the tag chips.
    sizes.append(QSize(kPlus + 2 * kPadX, std::max(chipHeight, kPlus + 2 * kPadY)));
    QList<QRect> out;
    int x = 0, y = 0, rowHeight = 0;
    for (const QSize &s : sizes) {
        // The test for x > 0 lets a chip wider than the whole row stay where it is instead of
        // leaving an empty row above it.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        out.append(QRect(QPoint(x, y), s));
        x += s.width() + kGap;
        rowHeight = std::max(rowHeight, s.height());
    }
    return out;
}

QRect TagSelectWidget::chipRect(int index) const
{
    const QList<QRect> rects = layoutChips(width());
    return m_loaded && index >= 0 && index < m_tags.size() ? rects[index] : QRect();
}

QRect TagSelectWidget::addChipRect() const
{
    return m_loaded ? layoutChips(width()).constLast() : QRect();
}

int TagSelectWidget::heightForWidth(int width) const
{
    if (!m_loaded) {
        // While there is neither a list nor an error the widget asks for no height at all.
        return m_error.isEmpty() ? 0 : QFontMetrics(TT::font(TT::data().bodyMedium)).height() + 8;
    }
    int bottom = 0;
    for (const QRect &r : layoutChips(width)) {
        // QRect::bottom() is the last row inside the rectangle, so a chip at y 0 with height 26
        // gives 25 + 1 = 26.
        bottom = std::max(bottom, r.bottom() + 1);
    }
    return bottom;
}

QSize TagSelectWidget::sizeHint() const
{
    // The width of all chips on one line: a layout gives the picker that much where it can, so
    // the chips wrap only at the width of what holds them. (The width it happens to have would
    // keep a picker that started narrow at two chips a row.)
    int w = 360;
    if (m_loaded) {
        // The width is only compared against, never added to, so the largest int is a valid way to
        // rule out wrapping; the add chip then ends the single row and marks its full width.
        const QList<QRect> line = layoutChips(std::numeric_limits<int>::max());
        w = line.constLast().right() + 1;
    }
    return { w, heightForWidth(w) };
}

void TagSelectWidget::resizeEvent(QResizeEvent *)
{
    // A new width can change the number of rows and so the height the widget needs.
    updateGeometry();
}

void TagSelectWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_loaded) {
        if (!m_error.isEmpty()) {
            p.setFont(TT::font(TT::data().bodyMedium));
            p.setPen(TT::color(TT::scheme().error));
            p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_error);
        }
        return;
    }
    const QList<QRect> rects = layoutChips(width());
    p.setFont(tagChipFont());
    for (int i = 0; i < m_tags.size(); ++i) {
        const Tag &tag = m_tags[i];
        const QColor color = TT::inkFor(ColorUtil::fromTag(tag));
        QColor fill = color;
        fill.setAlphaF(0.1F);
        const bool selected = std::any_of(m_selection.begin(), m_selection.end(),
            [&](const Tag &t) { return t.tagIndexId == tag.tagIndexId; });
        std::optional<QPen> side;
        if (selected) {
            side = QPen(color, 1.6);
        }
        // The inset is half the 1.6 pen, so a stroke centred on the edge stays within the chip. It
        // applies to unselected chips too, which keeps the fill from changing size on selection.
        const QRectF r = QRectF(rects[i]).adjusted(0.8, 0.8, -0.8, -0.8);
        HarmonyCircleBorder(side).paint(p, r, fill);
        p.setPen(color);
        p.drawText(rects[i], Qt::AlignCenter, tag.title);
    }
    // The add chip: a dashed pill around a plus, both faint.
    const QRectF add = QRectF(rects.constLast()).adjusted(0.6, 0.6, -0.6, -0.6);
    const QColor faint = TT::color(TT::scheme().onSurface, 0.55);
    QPen dash(faint, 1.2, Qt::CustomDashLine, Qt::RoundCap);
    // Qt measures dash patterns in pen widths; dividing by 1.2 gives dashes of 4 pixels and gaps
    // of 3, before the round caps are added.
    dash.setDashPattern({ 4 / 1.2, 3 / 1.2 });
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(add, add.height() / 2, add.height() / 2);
    p.setPen(QPen(faint, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = add.center();
    // 18 / 2 - 4 = 5, so the plus is 10 pixels across, not counting the caps.
    const double arm = kPlus / 2.0 - 4;
    p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

void TagSelectWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_loaded || event->button() != Qt::LeftButton) {
        return;
    }
    const QList<QRect> rects = layoutChips(width());
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(event->position().toPoint())) {
            // The rectangles follow m_tags with the add chip last, so this index can only be the
            // add chip. A press in a gap between chips matches no rectangle and changes nothing.
            if (i == m_tags.size()) {
                addTag();
            } else {
                toggle(i);
            }
            return;
        }
    }
}

} // namespace tarnwick
