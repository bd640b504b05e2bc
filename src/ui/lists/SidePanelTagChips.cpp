/*
 * Lays out, paints and hit-tests the tags as wrapping chips with one more chip at the end for
 * adding a tag. Painting, hit-testing and the height all go through chipRects, so a tap finds the
 * chip where it was painted. The tags and the error text are copied from the tag stream in follow,
 * while the selection is not kept here but read from the providers at each paint. A tap on a tag
 * writes to those same providers, and their change signals bring the repaint.
 */
#include "ui/lists/SidePanelTagChips.h"

#include "core/base/ProviderContainer.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/categories/TagListStream.h"
#include "core/categories/TagOperations.h"
#include "ui/entry/DashedBorderPainter.h"
#include "ui/entry/TagPathSubItem.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tarnwick {

namespace {
constexpr int kMarginLeft = 16;
constexpr int kMarginRight = 8;
constexpr int kMarginY = 4;
constexpr int kChipGap = 8;
} // namespace

SidePanelTagChips::SidePanelTagChips(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidePanelTags"));
    setCursor(Qt::PointingHandCursor);
    ProviderContainer &c = globalProviderContainer();
    connect(&c.read(tagListStreamProvider), &TagListStream::changed, this, &SidePanelTagChips::follow);
    connect(&c.read(currentShowWhatProvider), &NotifierBase::changed, this, qOverload<>(&QWidget::update));
    connect(&c.read(currentTagIndexIdProvider), &NotifierBase::changed, this, qOverload<>(&QWidget::update));
    ToolkitTheme::follow(this, [this] { update(); });
    follow();
}

void SidePanelTagChips::follow()
{
    const TagListStream &stream = globalProviderContainer().read(tagListStreamProvider);
    // A reload keeps the chips shown.
    if (stream.value()) {
        m_tags = *stream.value();
    }
    m_error = stream.error();
    // The fixed height depends on the tags and the error as well as on the width, so it is set
    // again here; resizeEvent does the same when only the width changes.
    if (width() > 0) {
        setFixedHeight(heightForWidth(width()));
    }
    updateGeometry();
    update();
}

QSize SidePanelTagChips::chipSize(int index) const
{
    // The index one past the last tag is the add chip: an 18 px icon with 8 px on either side, 34
    // px wide, and as tall as a chip with an empty title.
    if (index >= m_tags.size()) {
        return QSize(8 + 18 + 8, TagPathSubItem::chipSize(QString()).height());
    }
    return TagPathSubItem::chipSize(m_tags.at(index).title);
}

QList<QRect> SidePanelTagChips::chipRects(int width) const
{
    QList<QRect> rects;
    // Leaves at least 40 px for a chip, so a very small width cannot give a chip a zero or
    // negative width.
    const int right = std::max(width - kMarginRight, kMarginLeft + 40);
    int x = kMarginLeft;
    int y = kMarginY;
    // The extra turn places the add chip, so the result is not empty even without tags, and
    // heightForWidth may call last() on it.
    for (int i = 0; i <= m_tags.size(); ++i) {
        QSize size = chipSize(i);
        size.setWidth(std::min(size.width(), right - kMarginLeft));
        // The first chip of a row stays there whatever its width, which also means that
        // rects.last() exists here. At width 280 the right edge is 272: chips 100 px wide start at
        // 16 and 124, and a third at 232 would end at 332, so it wraps.
        if (x > kMarginLeft && x + size.width() > right) {
            x = kMarginLeft;
            y = rects.last().bottom() + 1 + kChipGap;
        }
        rects.append(QRect(QPoint(x, y), size));
        x += size.width() + kChipGap;
    }
    return rects;
}

int SidePanelTagChips::heightForWidth(int width) const
{
    if (!m_error.isEmpty()) {
        return 40;
    }
    // QRect::bottom() is the last pixel row inside the rectangle, so 1 is added to get the edge
    // below it.
    return chipRects(width).last().bottom() + 1 + kMarginY;
}

QSize SidePanelTagChips::sizeHint() const
{
    const int w = width() > 0 ? width() : 280;
    return QSize(w, heightForWidth(w));
}

void SidePanelTagChips::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Setting the height brings another resize event; the comparison ends that loop, since the
    // wanted height depends on the width and not on the height.
    if (height() != heightForWidth(width())) {
        setFixedHeight(heightForWidth(width()));
    }
}

void SidePanelTagChips::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = ToolkitTheme::data();
    if (!m_error.isEmpty()) {
        p.setPen(ToolkitTheme::color(theme.scheme.error));
        p.drawText(rect().adjusted(kMarginLeft, 0, -kMarginRight, 0), Qt::AlignVCenter | Qt::TextWordWrap, m_error);
        return;
    }
    ProviderContainer &c = globalProviderContainer();
    // The tag id alone does not mark a chip: it counts only while the task list is showing a tag.
    const bool tagShown = c.read(currentShowWhatProvider).value() == TaskPageShowWhat::tag;
    const QString selected = c.read(currentTagIndexIdProvider).value();
    const QList<QRect> rects = chipRects(width());
    for (int i = 0; i < rects.size(); ++i) {
        if (i == m_tags.size()) {
            const QColor add = ToolkitTheme::color(theme.scheme.onSurface, 0.55);
            DashedBorderPainter(HarmonyCircleBorder(), add).paint(p, rects.at(i));
            // In the 34 px wide chip center() rounds down to x + 16, so the icon starts at x + 8
            // and has 8 px on both sides.
            p.drawPixmap(QRect(rects.at(i).center().x() - 8, rects.at(i).center().y() - 8, 18, 18),
                IconUtil::pixmap(QStringLiteral("add"), add, 18, devicePixelRatioF()));
            continue;
        }
        const Tag &tag = m_tags.at(i);
        TagPathSubItem::paintChip(p, QRectF(rects.at(i)), tag, tagShown && selected == tag.tagIndexId);
    }
}

int SidePanelTagChips::chipAt(const QPoint &pos) const
{
    const QList<QRect> rects = chipRects(width());
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

void SidePanelTagChips::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        tapChip(chipAt(event->position().toPoint()));
    }
}

void SidePanelTagChips::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = chipAt(event->pos());
    // The add chip and the gaps have no menu, but the event is accepted for them too, so it does
    // not go on to the parent.
    if (index >= 0 && index < m_tags.size()) {
        TagPathSubItem::showTagMenu(this, event->globalPos(), m_tags.at(index));
    }
    event->accept();
}

void SidePanelTagChips::tapChip(int index)
{
    ProviderContainer &c = globalProviderContainer();
    if (index >= 0 && index < m_tags.size()) {
        c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::tag);
        c.read(currentTagIndexIdProvider).setShowTagIndexId(m_tags.at(index).tagIndexId);
        return;
    }
    if (index == m_tags.size()) {
        // The callback captures nothing and looks the provider up when it runs, so it does not
        // depend on this widget still existing.
        DialogUtil::showEditTagDialog(
            this, QStringLiteral("请输入标签名称"), {},
            [](const Tag &tag) { globalProviderContainer().read(tagOperationsProvider).add(tag); },
            QStringLiteral("添加标签"));
    }
}

} // namespace tarnwick
