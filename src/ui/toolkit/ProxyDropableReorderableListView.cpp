/*
 * Puts header, rows and footer into one content widget inside a scroll area, the rows in a list
 * view laid out at full length so that just the outer area scrolls. When rows come, go or move,
 * the model's signals drop the cached accessible rows, ask for a new size and rebuild the content
 * layout. Reorder requests from the keyboard and from assistive technology meet in triggerReorder,
 * which looks the action up among those the row offers and hands its places to the caller's
 * callback. The model is not touched here: a row moves once the caller has changed its data.
 */
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include "core/base/LogUtil.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBoxLayout>
#include <QKeyEvent>

namespace tarnwick {

namespace {
// The rows of the list: a list view that never scrolls by itself (the outer area scrolls) and
// is as long as all its rows, so that header, rows and footer scroll as one. Painting stays
// lazy: only the rows in the exposed part are drawn.
class RowsView : public QListView
{
public:
    RowsView(ProxyDropableReorderableListView *owner, Qt::Orientation orientation)
        : m_owner(owner)
    {
        setObjectName(QStringLiteral("reorderableRows"));
        setFlow(orientation == Qt::Vertical ? QListView::TopToBottom : QListView::LeftToRight);
        setWrapping(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setDragEnabled(false);
        setAcceptDrops(false);
        setDragDropMode(QAbstractItemView::NoDragDrop);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        // As long as its rows along the list, as wide as the list across it.
        setSizePolicy(orientation == Qt::Vertical ? QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed)
                                                  : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));
    }
    ProxyDropableReorderableListView *owner() const { return m_owner; }
    // All rows along the list, the widest across it: the extent of the view's own layout of
    // the rows (one row after the other, no spacing, no wrapping), laid out first when a layout
    // is pending. Asking every row again on each geometry update measured the whole list several
    // times per layout, which at thousands of rows held the first frame back.
    QSize contentSize() const
    {
        // No model or no rows gives an empty size, so that header and footer close up with no gap
        // between them.
        if (!model() || model()->rowCount(rootIndex()) == 0) {
            return QSize(0, 0);
        }
        const_cast<RowsView *>(this)->executeDelayedItemsLayout();
        return contentsSize();
    }
    QSize sizeHint() const override { return contentSize(); }
    // Across the list the size policy may shrink, so this zero lets the list get narrower than its
    // widest row. Along it the policy is Fixed, and the layout takes sizeHint as the minimum
    // there; that is what makes the content longer than the viewport and the outer area scroll.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The modifier must be Alt alone; Alt with Shift, say, goes on to the list view's own key
        // handling, as does Alt while there is no current row.
        if (event->modifiers() == Qt::AltModifier && currentIndex().isValid()) {
            const bool vertical = flow() == QListView::TopToBottom;
            std::optional<ReorderAction::Kind> kind;
            switch (event->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                // Just the arrows along the list count. In a horizontal list `vertical` is false:
                // Left gives false == false and becomes `up`, while Up gives true == false and
                // leaves `kind` unset.
                if ((event->key() == Qt::Key_Up) == vertical) {
                    kind = ReorderAction::up;
                }
                break;
            case Qt::Key_Down:
            case Qt::Key_Right:
                if ((event->key() == Qt::Key_Down) == vertical) {
                    kind = ReorderAction::down;
                }
                break;
            case Qt::Key_Home:
                kind = ReorderAction::toStart;
                break;
            case Qt::Key_End:
                kind = ReorderAction::toEnd;
                break;
            default:
                break;
            }
            // The key is used up even when the row does not offer the action, such as a move
            // towards the start on a row already there; otherwise the base class would take the
            // same key as navigation.
            if (kind) {
                m_owner->triggerReorder(currentIndex().row(), *kind);
                event->accept();
                return;
            }
        }
        QListView::keyPressEvent(event);
    }

private:
    ProxyDropableReorderableListView *m_owner;
};

// A row as assistive technology sees it: its text and its reorder actions.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    RowAccessible(RowsView *view, int row)
        : m_view(view)
        , m_row(row)
    {
    }
    // A client can go on asking after the view or the row has gone. The view pointer empties by
    // itself, and a row number beyond a shortened model makes this false; text, rect, state and
    // the actions check it before they read the model.
    bool isValid() const override { return m_view && m_view->model() && m_row < m_view->model()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid()) {
            return QString();
        }
        // The model's accessible text comes first; a row that has none, or an empty one, is named
        // by its display text.
        return m_view->model()->index(m_row, 0).data(Qt::AccessibleTextRole).toString().isEmpty()
            ? m_view->model()->index(m_row, 0).data(Qt::DisplayRole).toString()
            : m_view->model()->index(m_row, 0).data(Qt::AccessibleTextRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid()) {
            return QRect();
        }
        // visualRect answers in the viewport's coordinates, so the viewport, not the view, does
        // the mapping to the screen.
        const QRect r = m_view->visualRect(m_view->model()->index(m_row, 0));
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        // Just the current row can report focus, and then only while the view itself has it.
        if (isValid() && m_view->currentIndex().row() == m_row) {
            s.focused = m_view->hasFocus();
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // Qt asks for the action interface by type through this method; without it the reorder
        // actions would not be found.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (isValid()) {
            // Asked for at each call, so the names follow the row's place and the present row
            // count. doAction searches the same list by name; a name that is not in it does
            // nothing.
            for (const ReorderAction &a : m_view->owner()->reorderActions(m_row)) {
                names << a.name;
            }
        }
        return names;
    }
    void doAction(const QString &name) override
    {
        if (!isValid()) {
            return;
        }
        for (const ReorderAction &a : m_view->owner()->reorderActions(m_row)) {
            if (a.name == name) {
                // The callback may change the model at once, which clears the cached row
                // interfaces and so deletes this very object. Return straight after the call and
                // touch no member.
                m_view->owner()->triggerReorder(m_row, a.kind);
                return;
            }
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<RowsView> m_view;
    // A plain number that does not follow the row when others are inserted or moved; this is why
    // the cached interfaces are dropped on such changes.
    int m_row;
};

// The rows view as a list whose children are the rows with their actions.
class RowsAccessible : public QAccessibleInterface
{
public:
    explicit RowsAccessible(RowsView *view)
        : m_view(view)
    {
    }
    // The rows are registered with Qt under ids of their own and would outlive the list's
    // interface if they were not deleted here.
    ~RowsAccessible() override { clear(); }
    bool isValid() const override { return m_view; }
    QObject *object() const override { return m_view.data(); }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view->parentWidget()) : nullptr;
    }
    int childCount() const override { return m_view && m_view->model() ? m_view->model()->rowCount() : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        // Row interfaces are made when first asked for, so a long list costs nothing until a
        // client walks it. Registering hands the interface to Qt, which is why the id is kept and
        // not the pointer; asking for the same row again returns the same interface.
        auto it = m_children.find(index);
        if (it == m_children.end()) {
            auto *row = new RowAccessible(m_view.data(), index);
            it = m_children.insert(index, QAccessible::registerAccessibleInterface(row));
        }
        return QAccessible::accessibleInterface(*it);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!m_view) {
            return nullptr;
        }
        // The point comes in screen coordinates, while indexAt wants the viewport's. A point on no
        // row, such as one past the last, gives nullptr.
        const QModelIndex i = m_view->indexAt(m_view->viewport()->mapFromGlobal(QPoint(x, y)));
        return i.isValid() ? child(i.row()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *iface) const override
    {
        // Searches just the rows handed out so far, which is enough: an interface of this list's
        // rows can only have come from child.
        for (auto it = m_children.begin(); it != m_children.end(); ++it) {
            if (QAccessible::accessibleInterface(*it) == iface) {
                return it.key();
            }
        }
        return -1;
    }
    QString text(QAccessible::Text) const override { return QString(); }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        return m_view ? QRect(m_view->mapToGlobal(QPoint(0, 0)), m_view->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override { return {}; }
    // Rows moved or went: the cached row interfaces are rebuilt on demand.
    void clear() const
    {
        for (QAccessible::Id id : std::as_const(m_children)) {
            QAccessible::deleteAccessibleInterface(id);
        }
        m_children.clear();
    }

private:
    QPointer<RowsView> m_view;
    // Row number to Qt's interface id; mutable because the const child fills it.
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface *rowsFactory(const QString &, QObject *object)
{
    // RowsView declares no Q_OBJECT, so its class name reads as that of a plain QListView and
    // cannot tell the two apart; the cast can. Returning nullptr leaves other objects to Qt's
    // remaining factories.
    if (auto *view = dynamic_cast<RowsView *>(object)) {
        return new RowsAccessible(view);
    }
    return nullptr;
}

void forgetRowInterfaces(RowsView *view)
{
    // The query creates the list's interface when there is none yet; clear then finds an empty
    // cache and does nothing.
    if (auto *iface = dynamic_cast<RowsAccessible *>(QAccessible::queryAccessibleInterface(view))) {
        iface->clear();
    }
}
} // namespace

ProxyDropableReorderableListView::ProxyDropableReorderableListView(
    QWidget *parent, Qt::Orientation orientation)
    : QScrollArea(parent)
    , m_orientation(orientation)
    , m_content(new QWidget)
{
    // The static's initialiser runs once per process, so the factory is installed with the first
    // list and shared by the later ones.
    static const bool installed = [] {
        QAccessible::installFactory(&rowsFactory);
        return true;
    }();
    (void)installed;
    m_rows = new RowsView(this, orientation);
    // Ownership runs down the tree: the scroll area takes the content widget through setWidget,
    // and that owns the rows, the header and the footer as its children.
    m_rows->setParent(m_content);
    setObjectName(QStringLiteral("reorderableList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(
        orientation == Qt::Vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(orientation == Qt::Vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_rows->installEventFilter(this);
    relayout();
}

// The model must not be null, as its row count is read below. The list does not take ownership of
// it.
void ProxyDropableReorderableListView::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = m_rows->model()) {
        // Without this an earlier model would go on triggering layouts here, and setting the same
        // model twice would connect everything twice. Just the connections to this object go; the
        // view handles its own.
        disconnect(old, nullptr, this, nullptr);
    }
    // Set before the connections below: Qt calls slots in the order they were connected, so the
    // view has heard of a change before `changed` has it measured.
    m_rows->setModel(model);
    auto *rows = static_cast<RowsView *>(m_rows);
    const auto changed = [this, rows] {
        forgetRowInterfaces(rows);
        m_rows->updateGeometry();
        relayout();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this, changed](const QModelIndex &, int first, int last) {
            checkKeys(first, last);
            changed();
        });
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, [this, model, changed] {
        checkKeys(0, model->rowCount() - 1);
        changed();
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    // Changed data leaves the row numbers as they were, so the cached row interfaces stay; a row's
    // size may differ, though, so the view is measured again. Keys are not checked here.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { m_rows->updateGeometry(); });
    checkKeys(0, model->rowCount() - 1);
    changed();
}

void ProxyDropableReorderableListView::checkKeys(int first, int last)
{
    QAbstractItemModel *model = m_rows->model();
    // Both ends are included. An empty model is checked as 0 to -1, for which the loop does not
    // run.
    for (int r = first; model && r <= last; ++r) {
        if (model->index(r, 0).data(kKeyRole).toString().isEmpty()) {
            LogUtil::e(QStringLiteral("reorderable list row %1 has no key").arg(r));
            // Stops only in builds with assertions on; elsewhere the log entry is all, and the row
            // is shown regardless.
            Q_ASSERT_X(false, "ProxyDropableReorderableListView", "every row needs a key");
        }
    }
}

void ProxyDropableReorderableListView::setItemDelegate(QAbstractItemDelegate *delegate)
{
    m_rows->setItemDelegate(delegate);
    // Rows take their size from the delegate, so a new one can change the length of the whole
    // list.
    relayout();
}

void ProxyDropableReorderableListView::setHeader(QWidget *header)
{
    // The list owns its header: the earlier one is deleted and the new one becomes a child of the
    // content widget. Passing nullptr just removes it. setFooter works the same way.
    delete m_header.data();
    m_header = header;
    if (header) {
        header->setParent(m_content);
    }
    relayout();
}

void ProxyDropableReorderableListView::setFooter(QWidget *footer)
{
    delete m_footer.data();
    m_footer = footer;
    if (footer) {
        footer->setParent(m_content);
    }
    relayout();
}

void ProxyDropableReorderableListView::setPadding(const QMargins &padding)
{
    m_padding = padding;
    relayout();
}

void ProxyDropableReorderableListView::setShrinkWrap(bool shrinkWrap)
{
    m_shrinkWrap = shrinkWrap;
    // The flag is read by sizeHint alone; relayout ends in updateGeometry, which makes the
    // parent's layout ask for it again.
    relayout();
}

ListGeometry::Padding ProxyDropableReorderableListView::sharedPadding() const
{
    return ListGeometry::sharePadding(
        QMarginsF(m_padding), m_header, m_footer, m_orientation == Qt::Vertical);
}

void ProxyDropableReorderableListView::relayout()
{
    // A widget holds one layout at a time, so the old one has to go before a new one can be
    // installed. Deleting it leaves the widgets alone; they stay children of the content widget
    // and are added again below.
    delete m_content->layout();
    const bool vertical = m_orientation == Qt::Vertical;
    QBoxLayout *box = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(m_content))
                               : static_cast<QBoxLayout *>(new QHBoxLayout(m_content));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    const ListGeometry::Padding p = sharedPadding();
    const auto wrap = [box](QWidget *w, const QMarginsF &m) {
        // A box layout has a single set of margins, so each part gets a small layout of its own to
        // carry its share of the padding, rounded to whole pixels.
        auto *holder = new QBoxLayout(QBoxLayout::TopToBottom);
        holder->setContentsMargins(m.toMargins());
        holder->addWidget(w);
        box->addLayout(holder);
    };
    if (m_header) {
        wrap(m_header, p.header);
    }
    wrap(m_rows, p.rows);
    if (m_footer) {
        wrap(m_footer, p.footer);
    }
    // When the content is shorter than the viewport, the spare room gathers after the last part
    // and the parts stay together at the start.
    box->addStretch(1);
    updateGeometry();
}

QSize ProxyDropableReorderableListView::sizeHint() const
{
    if (!m_shrinkWrap) {
        return QScrollArea::sizeHint();
    }
    const QSize content = m_content->sizeHint();
    return QSize(content.width() + frameWidth() * 2, content.height() + frameWidth() * 2);
}

QList<ReorderAction> ProxyDropableReorderableListView::reorderActions(int row) const
{
    // Without a model the count is 0, so every row number is out of range and gets no actions.
    const int count = m_rows->model() ? m_rows->model()->rowCount() : 0;
    if (row < 0 || row >= count) {
        return {};
    }
    return ListGeometry::reorderActions(
        row, count, m_orientation == Qt::Vertical, layoutDirection() == Qt::RightToLeft);
}

bool ProxyDropableReorderableListView::triggerReorder(int row, ReorderAction::Kind kind)
{
    // Going through the row's present actions keeps out a move it does not offer. An action that
    // is offered returns true even when no callback is set.
    for (const ReorderAction &a : reorderActions(row)) {
        if (a.kind == kind) {
            if (m_onReorder) {
                m_onReorder(a.from, a.to);
            }
            return true;
        }
    }
    return false;
}

bool ProxyDropableReorderableListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rows && event->type() == QEvent::LayoutRequest) {
        // Passes the rows' layout request on as a changed size of the content widget, so that the
        // scroll area fits its range to it.
        m_content->updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tarnwick
