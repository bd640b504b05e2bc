/*
 * Shows a tree as nested widgets: the view of a node holds its row and a box with the views of its
 * children, built even while collapsed. The tree owns the node data in m_root and indexes it by
 * id; views keep just the id and look the node up when they paint or react. The expand button and
 * the arrow keys both end in toggle(), which flips the flag, moves the view and then tells the
 * caller. build() has to index the nodes before it creates views, since their constructor reads
 * those tables.
 */
#include "ui/toolkit/TreeWidget.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/LongPress.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tarnwick {

namespace {
constexpr int kButtonSize = 40;
constexpr int kArrowSize = 20;
constexpr int kNoButtonWidth = 24;

// The expand button: a right-pointing arrow that turns a quarter down while its node is
// expanded, the turn animated.
class ExpandButton : public QWidget
{
public:
    // The angle starts at its final value, so a freshly built tree shows its arrows in place
    // without a turn.
    ExpandButton(bool expanded, int durationMs, QWidget *parent)
        : QWidget(parent)
        , m_angle(expanded ? 90 : 0)
        , m_turn(new QVariantAnimation(this))
    {
        setFixedSize(kButtonSize, kButtonSize);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("展开或收起"));
        m_turn->setDuration(durationMs);
        QObject::connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
    }
    void setExpanded(bool expanded)
    {
        m_turn->stop();
        // Starting from the present angle lets a turn be reversed midway: stopped at 40 degrees
        // while opening, the arrow goes from 40 back to 0 and does not jump to 90 first.
        m_turn->setStartValue(m_angle);
        m_turn->setEndValue(expanded ? 90.0 : 0.0);
        m_turn->start();
    }
    std::function<void()> onPress;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The icon is drawn before this widget's painter begins: inside a fading container the
        // widget may be painted through a shared painter that allows no second one meanwhile.
        const QPixmap arrow = IconUtil::pixmap(QStringLiteral("right"),
            ToolkitTheme::color(ToolkitTheme::scheme().onSurface), kArrowSize, devicePixelRatioF());
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (underMouse()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.08));
            // Four pixels off each side of the 40-pixel button leave a hover circle 32 pixels
            // wide.
            p.drawEllipse(rect().adjusted(4, 4, -4, -4));
        }
        // The origin moves to the button's centre before the rotation, and the arrow is drawn from
        // minus half its size, so it turns about its own middle.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_angle);
        p.drawPixmap(QPointF(-kArrowSize / 2.0, -kArrowSize / 2.0), arrow);
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
    // Accepting the press keeps it from passing on to the row underneath, which would tint itself
    // and take the click as a tap on the node.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Letting go outside the button does nothing, so a press can be called off by dragging
        // away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPress) {
            onPress();
        }
        event->accept();
    }

private:
    double m_angle;
    QVariantAnimation *m_turn;
};
} // namespace

// QRect's right() and bottom() lie one pixel inside the true edge, hence the added 1.0, without
// which neighbouring pieces would leave gaps. For a column at 0,0 that is 24 wide and 40 high, the
// vertical line runs at x 12 from y 0 to 40, or to 20 when it ends at the middle, and the joint at
// y 20 from x 12 to 24.
void IndentLinePainter::paint(QPainter &painter, const QRect &rect) const
{
    if (column.blank) {
        return;
    }
    // One painter draws all columns of a row in turn, so its pen is put back afterwards.
    painter.save();
    QPen pen(color, thickness);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    const double x = rect.left() + rect.width() / 2.0;
    const double mid = rect.top() + rect.height() / 2.0;
    painter.drawLine(QPointF(x, rect.top()), QPointF(x, column.endsAtMiddle ? mid : rect.bottom() + 1.0));
    if (column.joint) {
        painter.drawLine(QPointF(x, mid), QPointF(rect.right() + 1.0, mid));
    }
    painter.restore();
}

// One node: its row, and below it its children in a box that fades and folds.
class TreeNodeView : public QWidget
{
public:
    // Builds the whole subtree by creating a view for each child, then enters itself in m_views.
    // The id must already be in the tree's node and depth tables.
    TreeNodeView(TreeWidget *tree, const QString &id, QWidget *parent)
        : QWidget(parent)
        , m_tree(tree)
        , m_id(id)
        , m_row(new Row(this))
        , m_children(new QWidget(this))
        , m_fade(new QGraphicsOpacityEffect(m_children))
    {
        const TreeWidgetNode &node = *tree->m_nodes.value(id);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_row);
        layout->addWidget(m_children);

        const TreeWidget::Options &o = tree->m_options;
        m_row->setMinimumHeight(o.rowHeight + o.rowPadding.top() + o.rowPadding.bottom());
        auto *rowLayout = new QHBoxLayout(m_row);
        const int depth = tree->m_depths.value(id);
        // Each level indents the content by one guide column: with a left padding of 16, a width
        // of 24 and depth 2 it starts at 64. The paint code places the guides with the same
        // padding and width, so the two must change together.
        rowLayout->setContentsMargins(o.rowPadding.left() + depth * o.indentation.width, o.rowPadding.top(),
            o.rowPadding.right(), o.rowPadding.bottom());
        rowLayout->setSpacing(0);
        QWidget *content = o.nodeBuilder ? o.nodeBuilder(node) : new QWidget;
        content->setMinimumHeight(o.rowHeight);
        // Mouse events pass through the caller's widget and its children to the row, which handles
        // taps and long presses. Controls inside the built content therefore get no clicks.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(content, 1, Qt::AlignVCenter);
        if (node.hasChildren()) {
            m_button = new ExpandButton(node.expanded, o.animationMs, m_row);
            // The id is captured instead of a pointer to the node, because setRoot() replaces the
            // nodes; toggle() ignores an id it no longer knows.
            static_cast<ExpandButton *>(m_button)->onPress = [tree, id] { tree->toggle(id); };
            rowLayout->addWidget(m_button, 0, Qt::AlignVCenter);
        } else {
            rowLayout->addSpacing(kNoButtonWidth);
        }

        auto *childLayout = new QVBoxLayout(m_children);
        childLayout->setContentsMargins(0, 0, 0, 0);
        childLayout->setSpacing(0);
        for (const TreeWidgetNode &child : node.children) {
            childLayout->addWidget(new TreeNodeView(tree, child.id, m_children));
        }
        m_children->setGraphicsEffect(m_fade);
        // Only while fading: effects nested in one another cannot paint at the same time.
        m_fade->setEnabled(false);
        m_children->setVisible(node.expanded && node.hasChildren());
        tree->m_views.insert(id, this);
    }

    QWidget *row() const { return m_row; }
    // isVisible() is also false while an ancestor is hidden, so this can differ from the node's
    // expanded flag.
    bool childrenShown() const { return m_children->isVisible(); }

    void setExpanded(bool expanded, bool animate)
    {
        if (m_button) {
            static_cast<ExpandButton *>(m_button)->setExpanded(expanded);
        }
        // A group stopped midway does not emit finished, so the old handler cannot show or hide
        // the box for the previous state. A group that ran to its end stays allocated until it is
        // deleted here.
        if (m_animation) {
            m_animation->stop();
            delete m_animation;
        }
        // The natural height is the goal of the unfolding. Boxes that are hidden further down do
        // not count: three collapsed child rows of 40 pixels without padding give 120.
        const int full = m_children->sizeHint().height();
        if (!animate) {
            // The height cap and the fade may be left over from an animation that was just
            // interrupted, so both are undone here as well.
            m_children->setMaximumHeight(QWIDGETSIZE_MAX);
            m_fade->setEnabled(false);
            m_children->setVisible(expanded);
            return;
        }
        m_fade->setEnabled(true);
        m_children->setVisible(true);
        // Unfolding begins at 0, while folding begins at the height the box has now: one
        // interrupted at 50 pixels folds from 50 instead of jumping to full height.
        const int from = expanded ? 0 : m_children->height();
        m_children->setMaximumHeight(from);
        auto *group = new QParallelAnimationGroup(this);
        auto *size = new QPropertyAnimation(m_children, "maximumHeight", group);
        size->setDuration(m_tree->m_options.animationMs);
        size->setEasingCurve(QEasingCurve::InOutCubic);
        size->setStartValue(from);
        size->setEndValue(expanded ? full : 0);
        auto *fade = new QPropertyAnimation(m_fade, "opacity", group);
        fade->setDuration(m_tree->m_options.animationMs);
        fade->setStartValue(expanded ? 0.0 : 1.0);
        fade->setEndValue(expanded ? 1.0 : 0.0);
        group->addAnimation(size);
        group->addAnimation(fade);
        QObject::connect(group, &QAbstractAnimation::finished, this, [this, expanded] {
            // With the cap left in place, the box could not grow when a node inside it is expanded
            // later. Hiding a collapsed box takes it out of the layout altogether.
            m_children->setMaximumHeight(QWIDGETSIZE_MAX);
            m_fade->setEnabled(false);
            m_children->setVisible(expanded);
        });
        m_animation = group;
        group->start();
    }

private:
    // The row: guides, content, expand button; highlight, hover and press feedback; taps.
    class Row : public QWidget
    {
    public:
        explicit Row(TreeNodeView *view)
            : QWidget(view)
            , m_view(view)
            , m_longPress(this, [this] {
                if (const TreeWidgetNode *n = node(); n && tree()->m_options.onLongPress) {
                    tree()->m_options.onLongPress(*n);
                }
            })
        {
            // Reached by Tab for the keyboard; a click does not leave a focus tint behind.
            setFocusPolicy(Qt::TabFocus);
            setAttribute(Qt::WA_Hover);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            const TreeWidgetNode *n = node();
            if (!n) {
                return;
            }
            const TreeWidget::Options &o = tree()->m_options;
            // The root has no parentId, so it is not highlighted even if its id is the selected
            // one. Selection wins over the press tint, and that over hover and focus.
            if (n->parentId && o.selectedId && *o.selectedId == n->id) {
                p.fillRect(rect(), ToolkitTheme::color(ToolkitTheme::scheme().primaryContainer));
            } else if (m_pressed) {
                p.fillRect(rect(), ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.12));
            } else if (underMouse() || hasFocus()) {
                p.fillRect(rect(), ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.06));
            }
            const QList<TreeGuideRule::Column> columns = tree()->guides(n->id);
            const QColor color = tree()->guideColor();
            for (int c = 0; c < columns.size(); ++c) {
                // Full row height, so that the lines of neighbouring rows join.
                const QRect column(
                    o.rowPadding.left() + c * o.indentation.width, 0, o.indentation.width, height());
                // Column 0 starts at the left padding and each next one a width further on: with
                // padding 16 and width 24, column 1 starts at 40.
                IndentLinePainter { color, o.indentation.thickness, o.indentation.style, columns.at(c) }
                    .paint(p, column);
            }
        }
        void mousePressEvent(QMouseEvent *event) override
        {
            if (event->button() == Qt::LeftButton) {
                m_pressed = true;
                // A long press that has fired rules out the tap on release. The timer therefore
                // runs only when there is a handler, and without one a slow click still counts as
                // a tap.
                if (tree()->m_options.onLongPress) {
                    m_longPress.start();
                }
                update();
            } else if (event->button() == Qt::RightButton) {
                // The secondary tap acts on the press itself, unlike the left button, which waits
                // for the release.
                if (const TreeWidgetNode *n = node(); n && tree()->m_options.onSecondaryTap) {
                    tree()->m_options.onSecondaryTap(*n, event->globalPosition().toPoint());
                }
            }
            event->accept();
        }
        void mouseReleaseEvent(QMouseEvent *event) override
        {
            m_longPress.stop();
            // A tap needs a left press that began on this row and was not cancelled, no long press
            // since, and a release inside the row.
            const bool tap = m_pressed && !m_longPress.fired() && event->button() == Qt::LeftButton
                && rect().contains(event->position().toPoint());
            m_pressed = false;
            update();
            if (tap) {
                activate();
            }
            event->accept();
        }
        // Right only opens and Left only closes. On a leaf, or a node already in that state, they
        // do nothing but are still accepted, so a parent does not see them; other keys go to the
        // base class.
        void keyPressEvent(QKeyEvent *event) override
        {
            const TreeWidgetNode *n = node();
            switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                activate();
                break;
            case Qt::Key_Right:
                if (n && n->hasChildren() && !n->expanded) {
                    tree()->toggle(n->id);
                }
                break;
            case Qt::Key_Left:
                if (n && n->hasChildren() && n->expanded) {
                    tree()->toggle(n->id);
                }
                break;
            default:
                QWidget::keyPressEvent(event);
                return;
            }
            event->accept();
        }
        void leaveEvent(QEvent *) override
        {
            // Leaving the row cancels the press, so a later release is not taken for a tap and no
            // long press fires.
            m_longPress.stop();
            m_pressed = false;
            update();
        }

    private:
        TreeWidget *tree() const { return m_view->m_tree; }
        // Looked up on every use, since setRoot() replaces the nodes. The result is null for an
        // old row awaiting deletion whose id is not in the new tree, so callers check it.
        const TreeWidgetNode *node() const { return tree()->node(m_view->m_id); }
        void activate()
        {
            if (const TreeWidgetNode *n = node(); n && tree()->m_options.onTap) {
                // The callback gets a copy because it may call setRoot(), which frees the node
                // that `n` points to.
                const TreeWidgetNode copy = *n;
                tree()->m_options.onTap(copy);
            }
        }

        TreeNodeView *m_view;
        LongPress m_longPress;
        bool m_pressed = false;
    };

    friend class Row;
    TreeWidget *m_tree;
    QString m_id;
    Row *m_row;
    QWidget *m_children;
    QGraphicsOpacityEffect *m_fade;
    // Null for a node without children.
    QWidget *m_button = nullptr;
    QPointer<QAbstractAnimation> m_animation;
};

TreeWidget::TreeWidget(TreeWidgetNode root, Options options, QWidget *parent)
    : QWidget(parent)
    , m_root(std::move(root))
    , m_options(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The first run comes at once, while m_views is still empty. Later runs read m_views through
    // `this` and so reach the rows of the latest build.
    ToolkitTheme::follow(this, [this] {
        for (TreeNodeView *view : std::as_const(m_views)) {
            view->row()->update();
        }
    });
    build();
}

TreeWidget::~TreeWidget() = default;

void TreeWidget::setRoot(TreeWidgetNode root)
{
    // This frees the old nodes while m_nodes still points to them, so build() must follow before
    // anything looks up a node.
    m_root = std::move(root);
    build();
}

void TreeWidget::setSelectedId(std::optional<QString> id)
{
    m_options.selectedId = std::move(id);
    // The rows compare the id with their own when they paint, so repainting them all clears the
    // old highlight and draws the new one.
    for (TreeNodeView *view : std::as_const(m_views)) {
        view->row()->update();
    }
}

// Records the node and everything below it, the root at depth 0 and its children at 1. Ids must be
// unique in the tree, as a later node with the same id replaces the earlier one in the hashes.
void TreeWidget::indexNode(TreeWidgetNode *node, int depth)
{
    m_nodes.insert(node->id, node);
    m_depths.insert(node->id, depth);
    TreeGuideRule::Node entry { node->parentId, {} };
    // Iterating by non-const reference detaches a list still shared with the caller's tree, so the
    // stored pointers lead to this tree's own nodes. They hold only while the children lists are
    // left unchanged.
    for (TreeWidgetNode &child : node->children) {
        entry.childIds.append(child.id);
        indexNode(&child, depth + 1);
    }
    m_table.insert(node->id, entry);
}

void TreeWidget::build()
{
    // A row's own tap may lead the caller to give a new tree: the old rows go after it returns.
    if (m_rootView) {
        // Deletion waits for the event loop, so the old view is hidden now to keep both trees from
        // showing together.
        m_rootView->hide();
        m_rootView->deleteLater();
    }
    m_nodes.clear();
    m_depths.clear();
    m_table.clear();
    m_views.clear();
    indexNode(&m_root, 0);
    m_rootView = new TreeNodeView(this, m_root.id, this);
    layout()->addWidget(m_rootView);
}

const TreeWidgetNode *TreeWidget::node(const QString &id) const
{
    return m_nodes.value(id);
}

QWidget *TreeWidget::row(const QString &id) const
{
    TreeNodeView *view = m_views.value(id);
    return view ? view->row() : nullptr;
}

// Goes by the expanded flags and not by widget visibility, so the answer is already the new one
// while a fold is still being animated. An id without a view gives false.
bool TreeWidget::isRowShown(const QString &id) const
{
    for (const QString &ancestor : TreeGuideRule::ancestors(m_table, m_root.id, id)) {
        const TreeNodeView *view = m_views.value(ancestor);
        const TreeWidgetNode *n = node(ancestor);
        if (!view || !n || !n->expanded) {
            return false;
        }
    }
    return m_views.contains(id);
}

QList<TreeGuideRule::Column> TreeWidget::guides(const QString &id) const
{
    return TreeGuideRule::columns(m_table, m_root.id, id, m_depths.value(id));
}

// An unknown id or a node without children is ignored. The flag changes first, then the view, and
// the callback comes last, so the caller finds both up to date.
void TreeWidget::toggle(const QString &id)
{
    TreeWidgetNode *n = m_nodes.value(id);
    TreeNodeView *view = m_views.value(id);
    if (!n || !view || !n->hasChildren()) {
        return;
    }
    n->expanded = !n->expanded;
    // With a duration of 0, or while the tree is not visible, the children are shown or hidden at
    // once.
    view->setExpanded(n->expanded, m_options.animationMs > 0 && isVisible());
    if (m_options.onExpansionChanged) {
        // Copied for the same reason as in a tap: the callback may replace the tree and free the
        // node.
        const TreeWidgetNode copy = *n;
        m_options.onExpansionChanged(copy, copy.expanded);
    }
}

QColor TreeWidget::guideColor() const
{
    // Read on each paint, so guides without a colour of their own take on a changed theme.
    return m_options.indentation.color.value_or(ToolkitTheme::color(ToolkitTheme::scheme().outlineVariant));
}

} // namespace tarnwick
