/*
 * Builds the category part of the side panel as three trees: personal roots, roots the user shares
 * and roots shared to the user. rebuild() reads the node stream, the user and the member counts,
 * splits the roots, and turns them into widget nodes from which buildSharedTree() makes the views.
 * Taps write to the selection providers, whose change signals come back through followSelection()
 * to set the highlight, so the trees never select a row on their own account. Since rebuild()
 * deletes the views, expansion has to be stored outside them, and pointers to a view or its nodes
 * must not be kept across it.
 */
#include "ui/lists/SideCategorySection.h"

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/ActiveCategoryMemberCountStream.h"
#include "core/categories/CategoryOperations.h"
#include "core/categories/CategoryTreeState.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/SidebarSharedCategoryGrouping.h"
#include "core/lists/ListState.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/lists/TaskLeftSliderItemWidget.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/TreeWidget.h"

#include <QBoxLayout>
#include <QLabel>

namespace tarnwick {

namespace {

// Where the personal section keeps its expanded state; the two shared sections keep theirs in
// providers.
const QString kRootExpandedKey = QStringLiteral("root_category_expanded");

// Copies a node and its descendants into the widget's form. The parent id is passed in because
// top-level nodes carry an empty one instead of their section's key. The source node travels along
// in `data`, so row builders and handlers reach the category without going back to the stream.
TreeWidgetNode toWidgetNode(const TreeNode &node, const QString &parentId)
{
    TreeWidgetNode out;
    out.id = node.id;
    out.parentId = parentId;
    out.expanded = node.isExpanded;
    out.data = node;
    for (const TreeNode &child : node.children) {
        out.children.append(toWidgetNode(child, node.id));
    }
    return out;
}

// Null for a section's root, whose `data` is never filled; callers use that to tell a section
// header from a category. The result points into `node` and lives no longer than it.
const TreeNode *treeNodeOf(const TreeWidgetNode &node)
{
    return std::any_cast<TreeNode>(&node.data);
}

// `size` is in logical pixels; the parent's pixel ratio is passed on so that the icon can be drawn
// sharp on scaled screens. Without a parent the ratio is 1.
QLabel *sectionIconLabel(const QString &icon, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(IconUtil::pixmap(icon, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    return label;
}

// Opens the collapsed ancestors of a node, so that its highlight shows.
void revealSelectedCategoryRow(TreeWidget *view, const QString &id)
{
    // Ids are gathered during the walk and toggled after it, so no node pointer is used once the
    // tree has begun to change. Prepending puts the outermost first: for a row in closed B inside
    // closed A the list becomes A, B. As only closed nodes are listed, each toggle opens.
    QStringList closed;
    for (const TreeWidgetNode *n = view->node(id); n && n->parentId;) {
        // The empty parent id marks a child of the tree's root, whatever the root's key.
        const TreeWidgetNode *parent = nullptr;
        // An empty parent id does not say which section the tree belongs to, so the three possible
        // root keys are tried; the one found without a parent is this tree's root.
        if (n->parentId->isEmpty()) {
            for (const QString &root :
                { QString(), SideCategorySection::kMySharedRoot, SideCategorySection::kSharedToMeRoot }) {
                if (const TreeWidgetNode *r = view->node(root); r && !r->parentId) {
                    parent = r;
                }
            }
        } else {
            parent = view->node(*n->parentId);
        }
        if (parent && !parent->expanded) {
            closed.prepend(parent->id);
        }
        // The walk ends at the root, which has no parent id, or at a parent the view does not
        // know.
        n = parent;
    }
    for (const QString &ancestor : closed) {
        view->toggle(ancestor);
    }
}
} // namespace

SideCategorySection::SideCategorySection(TaskLeftSliderItemWidget *assignedToMe, QWidget *parent)
    : QWidget(parent)
    , m_trees(new QWidget(this))
    , m_error(new QLabel(this))
    , m_assignedToMe(assignedToMe)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *trees = new QVBoxLayout(m_trees);
    trees->setContentsMargins(0, 0, 0, 0);
    trees->setSpacing(4);
    column->addWidget(m_trees);
    m_error->setObjectName(QStringLiteral("categoryError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 4, 16, 4);
    m_error->hide();
    column->addWidget(m_error);
    // The row is created by the caller, but from here on it belongs to this section, which shows,
    // hides and deletes it.
    m_assignedToMe->setParent(this);
    column->addWidget(m_assignedToMe);

    ProviderContainer &c = globalProviderContainer();
    // Both streams feed the split in rebuild(): the nodes are what is split, and the member counts
    // are an input to the grouping.
    connect(&c.read(categoryNodeListStreamProvider), &StreamStateBase::changed, this, &SideCategorySection::rebuild);
    connect(&c.read(activeCategoryMemberCountByRootIdProvider), &StreamStateBase::changed, this,
        &SideCategorySection::rebuild);
    // Only the user id and the signed-in state matter here, not the rest of the record.
    connect(&c.read(userInfoProvider), &NotifierBase::changed, this, [this] {
        const UserInfo &u = globalProviderContainer().read(userInfoProvider).value();
        // Must be composed exactly as in rebuild(), which stores it. User 42 gives "42+" when
        // signed in and "42-" when signed out, so signing out rebuilds even if the id stays the
        // same.
        const QString key = QString::number(u.userId) + (u.isLogin() ? QStringLiteral("+") : QStringLiteral("-"));
        if (key != m_builtKey) {
            rebuild();
        }
    });
    // A new selection is highlighted and, when it was made outside the tree (a chip of the path
    // header), shown: its collapsed ancestors open. A rebuild only highlights, so that nodes the
    // user closed stay closed.
    const auto selectionChanged = [this] {
        followSelection();
        ProviderContainer &c = globalProviderContainer();
        // Outside category mode the stored category id is not what the task list shows, so no
        // ancestors are opened for it.
        if (c.read(currentShowWhatProvider).value() != TaskPageShowWhat::category) {
            return;
        }
        const QString id = c.read(currentCategoryIndexIdProvider).value();
        for (TreeWidget *view : m_treeViews) {
            if (view->node(id)) {
                revealSelectedCategoryRow(view, id);
            }
        }
    };
    connect(&c.read(currentShowWhatProvider), &NotifierBase::changed, this, selectionChanged);
    // The rows' icons are drawn in the theme's colours when built.
    ToolkitTheme::follow(this, [this] {
        // The key is empty until the first rebuild(), so a theme callback arriving earlier does
        // nothing and leaves the work to the call at the end of this constructor.
        if (!m_builtKey.isEmpty()) {
            rebuild();
        }
    });
    connect(&c.read(currentCategoryIndexIdProvider), &NotifierBase::changed, this, selectionChanged);
    // The connections report only later changes, so the values the providers already hold are
    // shown by this call.
    rebuild();
}

// Finds a section's view by its root key; the empty key is the personal section. The check for a
// missing parent id keeps an inner node with the same id from matching. Returns null while the
// trees are not built, as during loading.
TreeWidget *SideCategorySection::tree(const QString &rootKey) const
{
    for (TreeWidget *t : m_treeViews) {
        if (t->node(rootKey) && !t->node(rootKey)->parentId) {
            return t;
        }
    }
    return nullptr;
}

void SideCategorySection::rebuild()
{
    ProviderContainer &c = globalProviderContainer();
    const UserInfo &user = c.read(userInfoProvider).value();
    // Stored before the early return for loading, so that a change elsewhere in the user record
    // does not trigger another rebuild for the same user.
    m_builtKey = QString::number(user.userId) + (user.isLogin() ? QStringLiteral("+") : QStringLiteral("-"));
    const TreeNodeListStream &stream = c.read(categoryNodeListStreamProvider);
    // Deleting a widget also takes it out of its layout, so the new views are appended to an empty
    // column. The list is cleared at once because it would otherwise hold dangling pointers.
    qDeleteAll(m_treeViews);
    m_treeViews.clear();
    if (!stream.value()) {
        // Loading: the whole section, "委派给我" included, waits; a failure shows its text.
        m_trees->hide();
        m_assignedToMe->hide();
        m_error->setText(stream.error());
        m_error->setVisible(!stream.error().isEmpty());
        return;
    }
    m_error->hide();
    m_trees->show();
    m_assignedToMe->show();

    QList<TreeNode> personal = *stream.value();
    QList<TreeNode> mine;
    QList<TreeNode> toMe;
    // Signed out, there is no user to group by: every root stays personal and the two shared
    // sections are built without children.
    if (user.isLogin()) {
        // The counts may not have arrived yet. Grouping then runs with an empty table, and the
        // connection made in the constructor rebuilds when they do.
        const auto &counts = c.read(activeCategoryMemberCountByRootIdProvider).value();
        const SidebarSharedCategoryGroupingResult groups
            = groupRootCategoryNodesForSidebar(user.userId, counts.value_or(QHash<QString, qint64> {}), personal);
        personal = groups.personalRoots;
        mine = groups.mySharedRoots;
        toMe = groups.sharedToMeRoots;
    }
    // The cast holds because the constructor gave m_trees a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(m_trees->layout());
    // Listed from top to bottom as shown. The flag asks for the shared marker on root categories,
    // which the personal section goes without.
    const std::pair<TreeWidgetNode, bool> sections[] = {
        { sectionRoot(QString(), SpUtil::getBool(kRootExpandedKey, false), personal), false },
        { sectionRoot(kMySharedRoot, c.read(mySharedExpandedProvider).value(), mine), true },
        { sectionRoot(kSharedToMeRoot, c.read(sharedToMeExpandedProvider).value(), toMe), true },
    };
    for (const auto &[root, marker] : sections) {
        TreeWidget *view = buildSharedTree(root, marker);
        layout->addWidget(view);
        m_treeViews.append(view);
    }
    // The views are new and carry no highlight yet, so the current selection is applied again.
    followSelection();
}

// Makes the header node of one section. It is left without a parent id and without `data`: the
// first is how tree() and the ancestor walk recognise a root, the second is how the row builder
// and the handlers recognise a header.
TreeWidgetNode SideCategorySection::sectionRoot(const QString &key, bool expanded, const QList<TreeNode> &roots) const
{
    TreeWidgetNode root;
    root.id = key;
    root.expanded = expanded;
    for (const TreeNode &node : roots) {
        // Children of the tree's root carry the empty parent id, whatever the root's key.
        root.children.append(toWidgetNode(node, QString()));
    }
    return root;
}

void SideCategorySection::followSelection()
{
    ProviderContainer &c = globalProviderContainer();
    // Stays unset outside category mode, which clears the highlight in the trees.
    std::optional<QString> selected;
    if (c.read(currentShowWhatProvider).value() == TaskPageShowWhat::category) {
        selected = c.read(currentCategoryIndexIdProvider).value();
    }
    // Views that lack the node get the id too, so a highlight left by an earlier selection in
    // another section is replaced.
    for (TreeWidget *view : m_treeViews) {
        view->setSelectedId(selected);
    }
    m_assignedToMe->setSelected(c.read(currentShowWhatProvider).value() == TaskPageShowWhat::assignedToMe);
}

// Serves all three sections, the personal one included. The handlers may capture `this` because
// the view is a child of m_trees and so does not outlive the section.
TreeWidget *SideCategorySection::buildSharedTree(TreeWidgetNode treeRoot, bool showSharedMarkerOnRoot)
{
    TreeWidget::Options o;
    o.nodeBuilder = [this, showSharedMarkerOnRoot](const TreeWidgetNode &node) {
        return buildCategoryNodeRow(node, showSharedMarkerOnRoot);
    };
    o.onTap = [](const TreeWidgetNode &node) {
        const TreeNode *n = treeNodeOf(node);
        // Section headers have no category, so a tap on one selects nothing.
        if (!n || !n->category()) {
            return;
        }
        ProviderContainer &c = globalProviderContainer();
        c.read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
        c.read(currentCategoryIndexIdProvider).setShowCategoryId(n->category()->categoryIndexId);
    };
    o.onLongPress = [](const TreeWidgetNode &) {};
    o.onSecondaryTap = [this](const TreeWidgetNode &node, const QPoint &pos) {
        if (const TreeNode *n = treeNodeOf(node); n && n->category()) {
            showMenu(*n, pos);
        }
    };
    // Writes the state to the place rebuild() takes it from: category rows through the category
    // operations, shared sections to their providers, the personal section to the settings. A
    // state not stored here would be lost with the view at the next rebuild.
    o.onExpansionChanged = [](const TreeWidgetNode &node, bool expanded) {
        ProviderContainer &c = globalProviderContainer();
        if (const TreeNode *n = treeNodeOf(node); n && n->category()) {
            // Only the row is written; the tree is not rebuilt for it.
            c.read(categoryOperationsProvider).changeExpanded(*n->category(), expanded, false);
        } else if (node.id == kMySharedRoot) {
            c.read(mySharedExpandedProvider).set(expanded);
        } else if (node.id == kSharedToMeRoot) {
            c.read(sharedToMeExpandedProvider).set(expanded);
        } else if (node.id.isEmpty()) {
            SpUtil::putBool(kRootExpandedKey, expanded);
        }
    };
    o.rowPadding = QMargins(24, 0, 4, 0);
    o.indentation = Indentation { 24, std::nullopt, 1, IndentStyle::squareJoint };
    o.animationMs = 300;
    auto *view = new TreeWidget(std::move(treeRoot), std::move(o), m_trees);
    view->setObjectName(QStringLiteral("categoryTree"));
    return view;
}

// Builds either a section header or a category row, depending on whether the node carries a
// category. The row is returned without a parent, so the caller has to take it over.
QWidget *SideCategorySection::buildCategoryNodeRow(const TreeWidgetNode &node, bool showSharedMarkerOnRoot) const
{
    const ThemeData &theme = ToolkitTheme::data();
    const ColorScheme &s = theme.scheme;
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    const TreeNode *n = treeNodeOf(node);
    if (!n || !n->category()) {
        const QString title = node.id == kMySharedRoot ? QStringLiteral("我共享的")
            : node.id == kSharedToMeRoot              ? QStringLiteral("共享给我")
                                                      : QStringLiteral("分类");
        h->addWidget(sectionIconLabel(QStringLiteral("category"), ToolkitTheme::color(s.onSurface), 20, row));
        h->addSpacing(12);
        h->addWidget(ToolkitTheme::label(
            title, &ThemeData::bodyMedium, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); },
            row, 700));
        h->addStretch(1);
        return row;
    }
    const CategoryEntity &category = *n->category();
    // A category without a colour gets a faded text colour, and one without a title gets the
    // generic word below, so a row is never blank.
    const QColor color = category.color.isEmpty() ? ToolkitTheme::color(s.onSurface, 0.4)
                                                  : ColorUtil::fromColorText(category.color);
    h->addWidget(sectionIconLabel(QStringLiteral("category"), color, 20, row));
    h->addSpacing(12);
    QString title = category.title.isEmpty() ? QStringLiteral("分类") : category.title;
    if (category.isSample == 1) {
        title += QStringLiteral("（示例）");
    }
    auto *label = ToolkitTheme::label(
        title, &ThemeData::titleSmall, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); }, row);
    label->setWordWrap(false);
    // Ignoring the label's own width keeps a long title from widening the panel; the label takes
    // the remaining space through its stretch factor and may shrink to 20.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(20);
    h->addWidget(label, 1);
    // Only a category with no parent gets the marker, so its descendants in a shared tree are not
    // marked again.
    if (showSharedMarkerOnRoot && category.parentIndexId.isEmpty()) {
        h->addSpacing(6);
        const QColor dim = ToolkitTheme::color(s.onSurface, 0.5);
        h->addWidget(sectionIconLabel(QStringLiteral("person"), dim, 14, row));
        h->addWidget(ToolkitTheme::label(
            QStringLiteral("共享"), &ThemeData::labelSmall,
            [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.5); }, row));
    }
    h->addStretch(0);
    // The title is cut with an ellipsis to the room it gets.
    label->setText(label->fontMetrics().elidedText(title, Qt::ElideRight, 200));
    return row;
}

// The texts double as commands: runMenuItem() compares against them, so a wording changed here has
// to change there as well. showMenu() matches its icons by position, so their order must follow
// too.
QStringList SideCategorySection::menuItems(const CategoryEntity &category)
{
    return { category.top == 1 ? QStringLiteral("取消置顶") : QStringLiteral("置顶"), QStringLiteral("排序"),
        QStringLiteral("添加子分类"), QStringLiteral("成员"), QStringLiteral("修改"), QStringLiteral("删除") };
}

// The node must carry a category, since it is dereferenced unchecked; the secondary-tap handler
// makes sure of that before calling.
void SideCategorySection::showMenu(const TreeNode &node, const QPoint &globalPos)
{
    const CategoryEntity &category = *node.category();
    const QStringList labels = menuItems(category);
    const QStringList icons { category.top == 1 ? QStringLiteral("unpin") : QStringLiteral("pin"),
        QStringLiteral("sort"), QStringLiteral("add"), QStringLiteral("person"), QStringLiteral("edit"),
        QStringLiteral("delete") };
    QList<SecondaryTapDialogItem> items;
    const QColor color = ToolkitTheme::color(ToolkitTheme::scheme().onSurface, 0.8);
    for (int i = 0; i < labels.size(); ++i) {
        items.append({ IconUtil::icon(icons.at(i), color, 20), labels.at(i) });
    }
    QPointer<SideCategorySection> self(this);
    // The node is captured by value because a rebuild can delete the tree, and its nodes with it,
    // while the menu is open.
    DialogUtil::showSecondaryTapDialog(this, globalPos, items, [self, node, labels](int index) {
        if (self && index >= 0 && index < labels.size()) {
            self->runMenuItem(node, labels.at(index));
        }
    });
}

void SideCategorySection::runMenuItem(const TreeNode &node, const QString &item)
{
    if (!node.category()) {
        return;
    }
    const CategoryEntity category = *node.category();
    CategoryOperations &ops = globalProviderContainer().read(categoryOperationsProvider);
    // Both wordings lead here, and the direction comes from the record rather than the text: a
    // category with top 1 is unpinned, any other value pins it.
    if (item == QStringLiteral("置顶") || item == QStringLiteral("取消置顶")) {
        ops.pinToTop(category, category.top != 1);
    } else if (item == QStringLiteral("排序")) {
        ToastUtil::showInfo(QStringLiteral("PC端暂未支持"));
    } else if (item == QStringLiteral("添加子分类")) {
        TaskLeftSliderWidget::showAddSubCategoryDialog(this, category);
    } else if (item == QStringLiteral("成员")) {
        memberAction(this, category);
    } else if (item == QStringLiteral("修改")) {
        EditCategoryDialogOptions options;
        options.thisCategory = category;
        // The callback captures nothing of the section and looks the operations up when it runs,
        // so it does not depend on the section still existing.
        DialogUtil::showEditCategoryDialog(
            this, {},
            [](const CategoryEntity &edited) {
                globalProviderContainer().read(categoryOperationsProvider).update(edited);
            },
            QStringLiteral("修改分类"), options);
    } else if (item == QStringLiteral("删除")) {
        SimpleDialogOptions options;
        options.okText = QStringLiteral("删除");
        options.isDangerous = true;
        options.subContent = QStringLiteral("此操作将会删除该分类和其子分类下的所有任务。");
        // node.data brings the sub-categories along; a node without it falls back to a value made
        // from this category alone. It is captured by value, so what is handed over for deletion
        // is the content the node had when the menu was opened.
        const CategoryWithSub withSub = node.data.value_or(CategoryWithSub { category });
        options.onOk = [withSub] {
            globalProviderContainer().read(categoryOperationsProvider).deleteWithSubAndTodo(withSub);
        };
        DialogUtil::showSimpleDialog(this, QStringLiteral("确定要删除『") + category.title + QStringLiteral("』吗？"),
            QStringLiteral("删除"), options);
    }
}

// Shared with the pinned strip, hence the context widget in place of `this`. Sign-in is checked
// first, so a signed-out user gets the login guide for a sub-category as well, and only then does
// the root check choose between the page and the notice.
void SideCategorySection::memberAction(QWidget *context, const CategoryEntity &category)
{
    if (!globalProviderContainer().read(userInfoProvider).value().isLogin()) {
        TaskLeftSliderWidget::showLoginGuideDialog(context);
        return;
    }
    if (category.parentIndexId.isEmpty()) {
        openManagePage(context, category);
        return;
    }
    // Only root categories have members.
    auto *text = ToolkitTheme::label(QStringLiteral("仅支持根分类查看成员/邀请。\n『") + category.title
            + QStringLiteral("』不是根分类，无法查看成员。"),
        &ThemeData::bodyMedium, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); });
    text->setObjectName(QStringLiteral("nonRootMembersText"));
    text->setContentsMargins(20, 8, 20, 8);
    DialogOptions options;
    options.title = QStringLiteral("提示");
    options.okText = QStringLiteral("知道了");
    options.onOk = [] {};
    DialogUtil::showCustomDialog(context, text, options);
}

void SideCategorySection::openManagePage(QWidget *context, const CategoryEntity &root)
{
    // Repeats the sign-in check of memberAction(), so a direct call ends in the same login guide.
    const UserInfo &user = globalProviderContainer().read(userInfoProvider).value();
    if (!user.isLogin()) {
        TaskLeftSliderWidget::showLoginGuideDialog(context);
        return;
    }
    // Page parameters travel as text, so both ids are written out as decimal numbers. The
    // constructor of SharedCategoryManagePage has no argument for the current user's id.
    PageUtil::openPage(context, QStringLiteral("sharedCategoryManagePage"),
        { { QStringLiteral("rootCategoryId"), root.categoryIndexId }, { QStringLiteral("rootTitle"), root.title },
            { QStringLiteral("ownerId"), QString::number(root.ownerId) },
            { QStringLiteral("currentUserId"), QString::number(user.userId) } });
}

} // namespace tarnwick
