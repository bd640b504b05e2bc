/*
 * Builds the area below a task's text: the image strip, the line of dates and character count, the
 * tags, and the editing toolbar that takes their place. DetailFloatingBottomWidget::setItem passes
 * the task down to the strip and the info line; the strip and the tags are rebuilt only when their
 * own data or the task id differs. setEditing exchanges the resting part for a toolbar and back,
 * with a fade. Taps leave through callbacks or open the gallery and sheets for the task currently
 * held.
 */
#include "ui/detail/DetailBottomWidgets.h"

#include "core/calendar/MyTimeUtil.h"
#include "core/detail/DeltaCodec.h"
#include "core/detail/SubImagesCodec.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/ImageUtil.h"
#include "ui/detail/DetailImageActions.h"
#include "ui/detail/DetailSheets.h"
#include "ui/detail/QuillToolbarWidget.h"
#include "ui/toolkit/LongPress.h"
#include "ui/toolkit/MyAnimatedVisibility.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/ToolTipUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// A 64 × 64 tile: a thumbnail or the add symbol, in a rounded outline. A click runs `onClick`; a
// right click or a press held long runs `onOptions` (when given) and then opens nothing more.
class ImageTile : public QWidget
{
public:
    ImageTile(const QString &address, std::function<void()> onClick, std::function<void()> onOptions, QWidget *parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
        , m_onOptions(std::move(onOptions))
        , m_longPress(this, [this] { m_onOptions(); })
    {
        constexpr int kSide = DetailImageStrip::kTileSide;
        setFixedSize(kSide, kSide);
        setCursor(Qt::PointingHandCursor);
        if (!address.isEmpty()) {
            // The picture fills the tile inside its one-pixel outline.
            auto *image = new NetworkImageView(
                ImageUtil::buildDisplayUrl(address), QSize(kSide - 2, kSide - 2), kRadius - 1, this);
            // Mouse events pass by the picture to the tile, whose own handlers tell a click from a
            // long press.
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            image->move(1, 1);
            image->showLoadState();
            ToolTipUtil::setPlainToolTip(this, address);
        } else {
            setToolTip(QStringLiteral("添加图片"));
        }
        m_add = address.isEmpty();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TT::color(TT::scheme().outline, 0.6), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the one-pixel pen on the outermost pixels: on a tile 64
        // wide the line runs from 0.5 to 63.5 and is not cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        if (m_add) {
            p.setPen(QPen(TT::color(TT::scheme().onSurface, 0.5), 2));
            const QPointF c = QRectF(rect()).center();
            p.drawLine(c + QPointF(-10, 0), c + QPointF(10, 0));
            p.drawLine(c + QPointF(0, -10), c + QPointF(0, 10));
        }
    }
    // The base handler is not called, so the press stays accepted and the tile keeps receiving the
    // moves and the release, even when the pointer has left it.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            m_pressed = true;
            // The long-press callback calls m_onOptions without checking it, so the timer may only
            // be started when there is one.
            if (m_onOptions) {
                m_longPress.start();
            }
        }
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Moving off the tile gives the press up: no options, no gallery.
        if (m_pressed && !rect().contains(event->position().toPoint())) {
            // Clearing the flag is final for this press: coming back onto the tile before letting
            // go does not make it a tap again.
            m_pressed = false;
            m_longPress.stop();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const bool inside = rect().contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton) {
            m_longPress.stop();
            // A tap needs a press that never left the tile, a release inside it and no long press
            // in between; otherwise holding for the options would also open the gallery on
            // release.
            const bool tap = m_pressed && !m_longPress.fired() && inside;
            // The press state is settled before the callback runs, and no member is read after it.
            m_pressed = false;
            if (tap && m_onClick) {
                m_onClick();
            }
        } else if (event->button() == Qt::RightButton && inside && m_onOptions) {
            m_onOptions();
        }
    }

private:
    static constexpr int kRadius = 8;
    std::function<void()> m_onClick;
    std::function<void()> m_onOptions;
    LongPress m_longPress;
    bool m_pressed = false;
    bool m_add = false;
};

// A tag chip: the title in the tag's colour on a pill of that colour at 10%.
class TagChip : public QWidget
{
public:
    TagChip(const Tag &tag, QWidget *parent)
        : QWidget(parent)
        , m_text(tag.title)
        , m_color(TT::inkFor(ColorUtil::fromTag(tag)))
    {
        QFont f = TT::font(TT::data().labelMedium);
        setFont(f);
        const QFontMetrics fm(f);
        // The padding is 8 at each side and 4 above and below, measured with the same font that
        // paints: a title 40 wide and 16 high gives a chip of 56 by 24.
        setFixedSize(fm.horizontalAdvance(m_text) + 16, fm.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(0.1f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_color;
};

// Chips in rows that wrap, 8 apart both ways.
class ChipFlow : public QWidget
{
public:
    explicit ChipFlow(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return QSize(200, heightForWidth(width() > 0 ? width() : 300)); }
    std::function<void()> onTap;

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }
    // TagChip handles no mouse events, so a release on a chip is passed up to here and the whole
    // group acts as one target.
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (onTap) {
            onTap();
        }
    }

private:
    int place(int width, bool move) const
    {
        int x = 0;
        int y = 0;
        int rowHeight = 0;
        for (QObject *o : children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w) {
                continue;
            }
            const QSize s = w->sizeHint();
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += rowHeight + 8;
                rowHeight = 0;
            }
            if (move) {
                w->setGeometry(QRect(QPoint(x, y), s));
            }
            x += s.width() + 8;
            rowHeight = std::max(rowHeight, s.height());
        }
        return y + rowHeight;
    }
};
} // namespace

DescBottomBarWidget::DescBottomBarWidget(QWidget *parent)
    : QWidget(parent)
    , m_left(TT::label(QString(), &ThemeData::labelLarge, [] { return TT::color(TT::scheme().onSurface, 0.3); }))
    , m_right(TT::label(QString(), &ThemeData::labelLarge, [] { return TT::color(TT::scheme().onSurface, 0.3); }))
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 8, 16, 8);
    m_left->setWordWrap(false);
    m_right->setWordWrap(false);
    m_left->setObjectName(QStringLiteral("desc_left"));
    m_right->setObjectName(QStringLiteral("desc_right"));
    // The stretch gives the dates all spare width and so keeps the count at the right edge.
    line->addWidget(m_left, 1);
    line->addWidget(m_right);
}

void DescBottomBarWidget::setItem(const TodoWithCategory &item)
{
    const Todo &t = item.todo;
    // A time of 0 is no time (the sample tasks are stored without one), not the first moment of
    // 1970: it is left out rather than worded as a date.
    QStringList parts;
    if (t.generateTime > 0) {
        parts << QStringLiteral("创建于·") + MyTimeUtil::coreDataGeneratedTimestamp2Str(t.generateTime);
    }
    // All three conditions must hold, so a completion time left on a task that is no longer
    // complete is not shown.
    if (t.type == 1 && t.complete == 1 && t.completeTime > 0) {
        parts << QStringLiteral("完成于·") + MyTimeUtil::coreDataGeneratedTimestamp2Str(t.completeTime);
    }
    // The separator appears only between two parts: a single date stands alone, and with neither
    // date the label is empty.
    m_left->setText(parts.join(QStringLiteral("  |  ")));
    // The count comes from the content of the item handed in, not from the editor, so it changes
    // only with the next setItem.
    m_right->setText(QStringLiteral("共%1字").arg(DeltaCodec::contentCharacterCount(t.content)));
}

QString DescBottomBarWidget::leftText() const
{
    return m_left->text();
}

QString DescBottomBarWidget::rightText() const
{
    return m_right->text();
}

DetailImageStrip::DetailImageStrip(std::function<void()> addImages, QWidget *parent)
    : QWidget(parent)
    , m_addImages(std::move(addImages))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, kSpaceAbove, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("image_strip_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The strip is as high as its tiles: no scroll bar below them. A turn of the wheel (either
    // way) moves a strip wider than the page sideways.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(kTileSide);
    // A scroll area receives wheel events on its viewport, so a filter on the scroll area itself
    // would not see them there.
    scroll->viewport()->installEventFilter(this);
    m_scroll = scroll;
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *content = new QWidget;
    m_line = new QHBoxLayout(content);
    m_line->setContentsMargins(8, 0, 8, 0);
    m_line->setSpacing(4);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The strip stays hidden until rebuild finds at least one picture.
    hide();
}

bool DetailImageStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched == m_scroll->viewport()) {
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        // When all tiles fit, the range is 0 and the turn is left to the normal handling.
        // Otherwise it is consumed, even at either end of the strip.
        if (bar->maximum() > 0) {
            const QPoint turn = static_cast<QWheelEvent *>(event)->angleDelta();
            // The axis that turned further wins, so a plain vertical wheel and a sideways swipe
            // both work.
            const int steps = std::abs(turn.x()) > std::abs(turn.y()) ? turn.x() : turn.y();
            // One wheel notch is 120, so with tiles 64 wide it moves 120 * 68 / 120 = 68, one tile
            // and the gap after it. The gap of 4 must match the spacing of m_line. Turning down
            // gives -120 and moves towards the later pictures.
            bar->setValue(bar->value() - steps * (kTileSide + 4) / 120);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DetailImageStrip::setItem(const TodoWithCategory &item)
{
    const QStringList urls = SubImagesCodec::read(item.todo.subImages);
    // The id is compared as well because the tiles' callbacks carry it: two tasks with equal
    // picture lists still need new tiles.
    if (urls == m_urls && item.todo.todoIndexId == m_id) {
        return;
    }
    m_id = item.todo.todoIndexId;
    m_urls = urls;
    rebuild();
}

void DetailImageStrip::rebuild()
{
    while (QLayoutItem *item = m_line->takeAt(0)) {
        // The closing stretch is an item without a widget, for which this deletes null and does
        // nothing.
        delete item->widget();
        delete item;
    }
    // Without pictures the add tile goes out of sight too, as it lives inside the strip.
    setVisible(!m_urls.isEmpty());
    for (int i = 0; i < m_urls.size(); ++i) {
        // The callbacks keep their own copy of the id and index but read m_urls when they run. The
        // index still fits then, because setItem rebuilds the tiles whenever it replaces the list.
        const QString id = m_id;
        auto *tile = new ImageTile(
            m_urls.at(i),
            [this, id, i] { DetailImageActions::openGallery(this, id, m_urls, i); },
            [this, id, i] { DetailImageActions::showImageOptions(this, id, m_urls, i); }, nullptr);
        tile->setObjectName(QStringLiteral("image_tile_%1").arg(i));
        m_line->addWidget(tile);
    }
    // Without an options callback this tile never starts a long press and ignores a right click.
    auto *add = new ImageTile(QString(), m_addImages, {}, nullptr);
    add->setObjectName(QStringLiteral("image_tile_add"));
    m_line->addWidget(add);
    // The stretch takes the spare width, so a few tiles stay together at the left.
    m_line->addStretch(1);
}

DetailFloatingBottomWidget::DetailFloatingBottomWidget(QTextEdit *editor, std::function<void()> insertImage,
    std::function<void()> addImages, std::function<void()> closeToolbar, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_insertImage(std::move(insertImage))
    , m_closeToolbar(std::move(closeToolbar))
    , m_rest(new QWidget)
    , m_restBox(nullptr)
    , m_strip(new DetailImageStrip(std::move(addImages)))
    , m_info(new DescBottomBarWidget)
    , m_tags(new QWidget)
{
    setObjectName(QStringLiteral("DetailFloatingBottomWidget"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *restColumn = new QVBoxLayout(m_rest);
    restColumn->setContentsMargins(0, 0, 0, 0);
    restColumn->setSpacing(0);
    restColumn->addWidget(m_strip);
    restColumn->addWidget(m_info);
    restColumn->addWidget(m_tags);
    // rebuildTags reaches this layout through m_tags->layout(), so it has to exist before the
    // first setItem.
    auto *tagLine = new QVBoxLayout(m_tags);
    tagLine->setContentsMargins(12, 0, 8, 8);
    m_tags->hide();
    // The box is made here and not in the initialiser list, after m_rest has received its layout
    // and children.
    m_restBox = new MyAnimatedVisibility(m_rest, true, kMotionMs, this);
    m_restBox->setObjectName(QStringLiteral("detail_bottom_rest"));
    m_restBox->setCurves(QEasingCurve::InOutCubic, QEasingCurve::InOutCubic);
    column->addWidget(m_restBox);
}

void DetailFloatingBottomWidget::setItem(const TodoWithCategory &item)
{
    // This has to be worked out before m_item is overwritten, or the new item would be compared
    // with itself and the tags would never be rebuilt.
    const bool tagsChanged = item.tagList != m_item.tagList || item.todo.todoIndexId != m_item.todo.todoIndexId;
    m_item = item;
    m_strip->setItem(item);
    m_info->setItem(item);
    if (tagsChanged) {
        rebuildTags();
    }
}

void DetailFloatingBottomWidget::rebuildTags()
{
    QLayout *line = m_tags->layout();
    while (QLayoutItem *it = line->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    // A task without a tag list is treated like one with an empty list: the row is hidden and no
    // chips are made.
    const QList<Tag> tags = m_item.tagList.value_or(QList<Tag>());
    m_tags->setVisible(!tags.isEmpty());
    if (tags.isEmpty()) {
        return;
    }
    auto *flow = new ChipFlow;
    flow->setObjectName(QStringLiteral("tag_chips"));
    flow->setCursor(Qt::PointingHandCursor);
    for (const Tag &tag : tags) {
        // The parent owns the chip and finds it again through children(), so it is not added to a
        // layout.
        new TagChip(tag, flow);
    }
    QPointer<DetailFloatingBottomWidget> self(this);
    flow->onTap = [self] {
        if (self) {
            // The item is read at the moment of the tap, so the sheet gets the latest one even if
            // the tags were not rebuilt for it.
            DetailSheets::showTagSheet(self, self->m_item);
        }
    };
    line->addWidget(flow);
}

void DetailFloatingBottomWidget::setEditing(bool editing)
{
    // The presence of m_toolbar is the editing state. Repeating the current state does nothing,
    // which prevents a second toolbar or a restarted fade.
    if (editing == (m_toolbar != nullptr)) {
        return;
    }
    if (editing) {
        // A toolbar still fading out gives way to the new one at once.
        delete m_leavingToolbar.data();
        m_toolbar = new QuillToolbarWidget(m_editor, m_insertImage, m_closeToolbar);
        // Index 0 puts the toolbar above the resting part; the cast relies on the constructor
        // having installed a QVBoxLayout.
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_toolbar);
        fadeToolbar(m_toolbar, true);
    } else {
        m_leavingToolbar = m_toolbar;
        // Cleared before the fade ends, so a call to edit again during it counts as a change.
        // m_leavingToolbar holds the old toolbar meanwhile, letting that call remove it.
        m_toolbar = nullptr;
        fadeToolbar(m_leavingToolbar, false);
    }
    // The resting part goes the opposite way to the toolbar, with the same kMotionMs its box was
    // built with.
    m_restBox->setShown(!editing);
}

void DetailFloatingBottomWidget::fadeToolbar(QWidget *toolbar, bool in)
{
    if (m_toolbarFade) {
        // An animation stopped before its end does not emit finished, so an interrupted fade in
        // does not take away the effect that is installed next.
        m_toolbarFade->stop();
    }
    auto *effect = new QGraphicsOpacityEffect(toolbar);
    effect->setOpacity(in ? 0 : 1);
    // The toolbar takes ownership of the effect and deletes one still installed from an earlier
    // fade.
    toolbar->setGraphicsEffect(effect);
    // As a child of the toolbar the animation goes away with it, also when setEditing deletes a
    // toolbar in the middle of its fade.
    auto *fade = new QPropertyAnimation(effect, "opacity", toolbar);
    fade->setObjectName(QStringLiteral("detail_toolbar_fade"));
    fade->setDuration(kMotionMs);
    fade->setStartValue(in ? 0.0 : 1.0);
    fade->setEndValue(in ? 1.0 : 0.0);
    QPointer<QWidget> faded(toolbar);
    connect(fade, &QPropertyAnimation::finished, toolbar, [faded, in] {
        if (!faded) {
            return;
        }
        if (in) {
            // Shown whole: the toolbar paints directly again (its pop-ups and focus frames too).
            faded->setGraphicsEffect(nullptr);
        } else {
            // Deletion waits for the event loop because this runs inside a signal of the
            // animation, which the toolbar owns; deleting at once would destroy the sender while
            // it is still emitting.
            faded->deleteLater();
        }
    });
    m_toolbarFade = fade;
    fade->start();
}

} // namespace tarnwick
