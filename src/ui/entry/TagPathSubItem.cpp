/*
 * Draws a tag as a pill-shaped button and carries the actions that go with it. A click writes the
 * show-what and tag-index notifiers, and a change of either repaints the chip, so the outline
 * follows shared state and not a flag in the chip. Painting, sizing, menu and dialogs are static
 * and take what they need as arguments, so other views can use them without owning a chip. Edits
 * and deletions go from a dialog's callback to the tag operations and through runTagWrite(), which
 * logs a failure.
 */
#include "ui/entry/TagPathSubItem.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/CurrentTagIndexIdNotifier.h"
#include "core/categories/TagOperations.h"
#include "core/toolkit/ColorUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QContextMenuEvent>
#include <QPainter>

#include <exception>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Both arguments are taken by value because the coroutine can still be suspended after the
// caller's statement has ended. Callers drop the returned task, so an exception not caught here
// would reach nobody; it ends as one log line that starts with `what`.
QCoro::Task<void> runTagWrite(QCoro::Task<void> write, QString what)
{
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        LogUtil::w(what + QString::fromUtf8(e.what()));
    }
}
} // namespace

TagPathSubItem::TagPathSubItem(Tag tag, QWidget *parent)
    : QAbstractButton(parent)
    , m_tag(std::move(tag))
{
    setObjectName(QStringLiteral("tagChip"));
    setCursor(Qt::PointingHandCursor);
    setText(m_tag.title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto &c = globalProviderContainer();
    connect(&c.read(currentShowWhatProvider), &NotifierBase::changed, this, [this] { update(); });
    connect(&c.read(currentTagIndexIdProvider), &NotifierBase::changed, this, [this] { update(); });
    // Both notifiers have to be written, as isSelectedTag() compares the kind of list as well as
    // the index id.
    connect(this, &QAbstractButton::clicked, this, [this] {
        auto &container = globalProviderContainer();
        container.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::tag);
        container.read(currentTagIndexIdProvider).setShowTagIndexId(m_tag.tagIndexId);
    });
}

bool TagPathSubItem::isSelectedTag() const
{
    auto &c = globalProviderContainer();
    return c.read(currentShowWhatProvider).value() == TaskPageShowWhat::tag
        && c.read(currentTagIndexIdProvider).value() == m_tag.tagIndexId;
}

QFont TagPathSubItem::chipFont()
{
    return TT::font(TT::data().labelLarge);
}

QSize TagPathSubItem::chipSize(const QString &title)
{
    const QFontMetrics fm(chipFont());
    // 16 and 8 are the padding of 8 at each side and 4 above and below that paintChip() takes off
    // again: a title 40 wide gives a chip 56 wide.
    return QSize(fm.horizontalAdvance(title) + 16, fm.height() + 8);
}

void TagPathSubItem::paintChip(QPainter &painter, const QRectF &rect, const Tag &tag, bool selected)
{
    const QColor colour = TT::inkFor(ColorUtil::fromTag(tag));
    QColor fill = colour;
    fill.setAlphaF(0.1F);
    // The inset is half the 1.6 pen, so a stroke centred on the box's edge ends at the edge of
    // `rect`. A selected chip of 56 by 28 has a box of 54.4 by 26.4.
    const double inset = selected ? 0.8 : 0;
    const QRectF box = rect.adjusted(inset, inset, -inset, -inset);
    std::optional<QPen> side;
    if (selected) {
        side = QPen(colour, 1.6);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    HarmonyCircleBorder(side).paint(painter, box, fill);
    painter.setFont(chipFont());
    painter.setPen(colour);
    painter.drawText(rect.adjusted(8, 4, -8, -4), Qt::AlignCenter, tag.title);
}

void TagPathSubItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintChip(painter, rect(), m_tag, isSelectedTag());
}

void TagPathSubItem::contextMenuEvent(QContextMenuEvent *event)
{
    showTagMenu(this, event->globalPos(), m_tag);
    event->accept();
}

void TagPathSubItem::edit()
{
    editTag(this, m_tag);
}

void TagPathSubItem::confirmDelete()
{
    confirmDeleteTag(this, m_tag);
}

void TagPathSubItem::showTagMenu(QWidget *context, const QPoint &globalPos, const Tag &tag)
{
    const QColor iconColour = TT::color(TT::scheme().onSurface);
    // The choice can arrive after the view that opened the menu is gone; the guard is null then
    // and the choice is dropped. The tag is captured by value for the same reason.
    QPointer<QWidget> guard(context);
    DialogUtil::showSecondaryTapDialog(context, globalPos,
        { { IconUtil::icon(QStringLiteral("edit"), iconColour, 20), QStringLiteral("修改") },
            { IconUtil::icon(QStringLiteral("delete"), iconColour, 20), QStringLiteral("删除") } },
        [guard, tag](int index) {
            if (!guard) {
                return;
            }
            if (index == 0) {
                editTag(guard, tag);
            } else if (index == 1) {
                confirmDeleteTag(guard, tag);
            }
        });
}

void TagPathSubItem::editTag(QWidget *context, const Tag &tag)
{
    DialogUtil::showEditTagDialog(
        context, QStringLiteral("请输入标签名称"), {},
        [](const Tag &edited) {
            runTagWrite(globalProviderContainer().read(tagOperationsProvider).update(edited),
                QStringLiteral("editing a tag failed: "));
        },
        QStringLiteral("修改标签"), tag);
}

void TagPathSubItem::confirmDeleteTag(QWidget *context, const Tag &tag)
{
    SimpleDialogOptions o;
    o.okText = QStringLiteral("删除");
    o.isDangerous = true;
    o.subContent = QStringLiteral("此操作将会永久删除该标签，无法恢复。");
    // The lambda keeps its own copy, since `tag` is a reference that need not live until the user
    // confirms.
    o.onOk = [tag] {
        runTagWrite(globalProviderContainer().read(tagOperationsProvider).remove(tag),
            QStringLiteral("deleting a tag failed: "));
    };
    DialogUtil::showSimpleDialog(
        context, QStringLiteral("确定要删除『") + tag.title + QStringLiteral("』吗？"), QStringLiteral("删除"), o);
}

} // namespace tarnwick
