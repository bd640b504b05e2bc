#include "ui/lists/SidePanelTagChips.h"

#include "core/base/ProviderContainer.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/categories/TagListStream.h"
#include "core/categories/TagOperations.h"
#include "core/toolkit/ColorUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarnwick {

namespace {
constexpr int kMarginLeft = 16;
constexpr int kMarginRight = 8;
constexpr int kMarginY = 4;
constexpr int kGap = 8;
constexpr int kChipHeight = 26;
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
    if (width() > 0) {
        setFixedHeight(heightForWidth(width()));
    }
    updateGeometry();
    update();
}

QSize SidePanelTagChips::chipSize(int index) const
{
    const QFontMetrics fm(ToolkitTheme::font(ToolkitTheme::data().labelLarge));
    if (index >= m_tags.size()) {
        return QSize(8 + 18 + 8, kChipHeight);
    }
    return QSize(8 + fm.horizontalAdvance(m_tags.at(index).title) + 8, kChipHeight);
}

QList<QRect> SidePanelTagChips::chipRects(int width) const
{
    QList<QRect> rects;
    const int right = std::max(width - kMarginRight, kMarginLeft + 40);
    int x = kMarginLeft;
    int y = kMarginY;
    for (int i = 0; i <= m_tags.size(); ++i) {
        QSize size = chipSize(i);
        size.setWidth(std::min(size.width(), right - kMarginLeft));
        if (x > kMarginLeft && x + size.width() > right) {
            x = kMarginLeft;
            y += kChipHeight + kGap;
        }
        rects.append(QRect(QPoint(x, y), size));
        x += size.width() + kGap;
    }
    return rects;
}

int SidePanelTagChips::heightForWidth(int width) const
{
    if (!m_error.isEmpty()) {
        return 40;
    }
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
    const bool tagShown = c.read(currentShowWhatProvider).value() == TaskPageShowWhat::tag;
    const QString selected = c.read(currentTagIndexIdProvider).value();
    const QList<QRect> rects = chipRects(width());
    p.setFont(ToolkitTheme::font(theme.labelLarge));
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF r = QRectF(rects.at(i)).adjusted(0.8, 0.8, -0.8, -0.8);
        QPainterPath pill;
        pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
        if (i == m_tags.size()) {
            const QColor add = ToolkitTheme::color(theme.scheme.onSurface, 0.55);
            QPen dashed(add, 1.2, Qt::CustomDashLine, Qt::RoundCap);
            dashed.setDashPattern({ 4 / 1.2, 3 / 1.2 });
            p.strokePath(pill, dashed);
            p.drawPixmap(QRect(rects.at(i).center().x() - 8, rects.at(i).center().y() - 8, 17, 17),
                IconUtil::pixmap(QStringLiteral("add"), add, 17, devicePixelRatioF()));
            continue;
        }
        const Tag &tag = m_tags.at(i);
        QColor color = ColorUtil::fromTag(tag);
        color.setAlpha(255);
        QColor fill = color;
        fill.setAlphaF(0.1);
        p.fillPath(pill, fill);
        if (tagShown && selected == tag.tagIndexId) {
            p.strokePath(pill, QPen(color, 1.6));
        }
        p.setPen(color);
        p.drawText(rects.at(i).adjusted(8, 0, -8, 0), Qt::AlignCenter,
            p.fontMetrics().elidedText(tag.title, Qt::ElideRight, rects.at(i).width() - 16));
    }
}

void SidePanelTagChips::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QList<QRect> rects = chipRects(width());
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(event->position().toPoint())) {
            tapChip(i);
            return;
        }
    }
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
        DialogUtil::showEditTagDialog(
            this, QStringLiteral("请输入标签名称"), {},
            [](const Tag &tag) { globalProviderContainer().read(tagOperationsProvider).add(tag); },
            QStringLiteral("添加标签"));
    }
}

} // namespace tarnwick
