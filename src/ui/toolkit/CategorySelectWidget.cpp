/*
 * Builds a category picker as a column: optional fixed rows first, then a tree kept in step with a
 * live provider stream, and a function that puts the picker in a dialog. The constructor lays out
 * the fixed rows and calls follow(), which runs again on each stream change and swaps between tree
 * and error label. Taps reach the caller through one callback whose answer is an optional
 * category, where an empty optional is a real answer and not a cancel. The dialog wrapper closes
 * its layer before it passes the answer on.
 */
#include "ui/toolkit/CategorySelectWidget.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"
#include "ui/toolkit/TreeWidget.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/CategoryOperations.h"
#include "core/categories/CategoryTreeState.h"
#include "core/toolkit/ColorUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

constexpr int kTreeRowHeight = 40;
constexpr int kCategoryIconSize = 20;

QLabel *iconLabel(const QString &icon, std::function<QColor()> color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(kCategoryIconSize, kCategoryIconSize);
    // The colour comes in as a function and is read inside this callback, so each run draws the
    // pixmap with the colour valid at that moment.
    TT::follow(label, [label, icon, color] {
        label->setPixmap(IconUtil::pixmap(icon, color(), kCategoryIconSize, label->devicePixelRatioF()));
    });
    return label;
}

// Icon, 12 of space, text: the content of every row of the picker.
QWidget *rowContent(const QString &icon, std::function<QColor()> iconColor, const QString &text,
    const TextStyle ThemeData::*style, int weight, QWidget *parent = nullptr)
{
    auto *content = new QWidget(parent);
    // Presses must fall through to the row underneath; otherwise the icon and text would swallow
    // clicks meant for the button.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(iconLabel(icon, std::move(iconColor), content));
    QLabel *label = TT::label(text, style, [] { return TT::color(TT::scheme().onSurface); }, content, weight);
    label->setWordWrap(false);
    row->addWidget(label, 1);
    return content;
}

// "全部" and "收集箱": filled when they stand for the chosen category.
class FixedRow : public RowButton
{
public:
    FixedRow(bool filled, QWidget *content, QWidget *parent)
        : RowButton(parent)
        , m_filled(filled)
    {
        setFixedHeight(kTreeRowHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 0, 0);
        row->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The fill goes down before the base class paints, so whatever RowButton draws stays on
        // top of it. The painter lives only in this block because Qt allows one active painter per
        // widget at a time, and the base call may open its own.
        if (m_filled) {
            QPainter p(this);
            const ColorScheme &s = TT::scheme();
            // A container colour of 0 counts as not set, and the plain primary colour takes its
            // place.
            p.fillRect(rect(), TT::color(s.primaryContainer ? s.primaryContainer : s.primary));
        }
        RowButton::paintEvent(event);
    }

private:
    // Set once at construction. A row does not change its fill later, since a tap hands the answer
    // out instead of moving the highlight here.
    bool m_filled;
};

std::function<QColor()> categoryIconColor(const CategoryEntity &category)
{
    // The category is captured by copy because the returned function may run long after the
    // caller's reference has gone. A category without a colour gets the on-surface colour at 0.4.
    return [category] {
        return category.color.isEmpty() ? TT::color(TT::scheme().onSurface, 0.4)
                                        : ColorUtil::fromColorText(category.color);
    };
}
} // namespace

CategoryEntity CategorySelectWidget::allCategory()
{
    CategoryEntity all;
    // This id is the marker that the constructor and follow() compare against to tell the "all"
    // choice from a category of the tree.
    all.categoryIndexId = QStringLiteral("all");
    all.title = QStringLiteral("全部");
    return all;
}

TreeWidgetNode CategorySelectWidget::toWidgetNode(const TreeNode &node)
{
    TreeWidgetNode out;
    out.id = node.id;
    out.parentId = node.parentId;
    out.expanded = node.isExpanded;
    // A node without a category leaves data empty. The tree callbacks below rely on that: their
    // any_cast then gives null, which is how they recognise the root row.
    if (const CategoryEntity *category = node.category()) {
        out.data = *category;
    }
    for (const TreeNode &child : node.children) {
        out.children.append(toWidgetNode(child));
    }
    return out;
}

CategorySelectWidget::CategorySelectWidget(
    bool showInbox, bool showAll, std::optional<CategoryEntity> chosen, OnSelected onSelected, QWidget *parent)
    : QWidget(parent)
    , m_showInbox(showInbox)
    , m_showAll(showAll)
    , m_chosen(std::move(chosen))
    , m_onSelected(std::move(onSelected))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    const auto onSurface = [] { return TT::color(TT::scheme().onSurface); };
    if (m_showAll) {
        // m_chosen has three readings: no value fills the inbox row, the id "all" fills this row,
        // and another id is left for the tree to select in follow(). With no value and no inbox
        // row, neither fixed row is filled.
        auto *all = new FixedRow(m_chosen && m_chosen->categoryIndexId == QLatin1String("all"),
            rowContent(QStringLiteral("category_list"), onSurface, QStringLiteral("全部"), &ThemeData::titleSmall, 700),
            this);
        all->setObjectName(QStringLiteral("categoryAllRow"));
        connect(all, &QAbstractButton::clicked, this, [this] {
            if (m_onSelected) {
                m_onSelected(allCategory());
            }
        });
        m_column->addWidget(all);
    }
    if (m_showInbox) {
        auto *inbox = new FixedRow(!m_chosen,
            rowContent(QStringLiteral("inbox"), onSurface, QStringLiteral("收集箱"), &ThemeData::titleSmall, 700),
            this);
        inbox->setObjectName(QStringLiteral("categoryInboxRow"));
        connect(inbox, &QAbstractButton::clicked, this, [this] {
            if (m_onSelected) {
                m_onSelected(std::nullopt);
            }
        });
        m_column->addWidget(inbox);
    }
    // The stretch must stay the last item, as follow() inserts at count() - 1 to land just above
    // it. With both fixed rows the count is 3 here, so the tree goes in at index 2.
    m_column->addStretch(1);
    auto &stream = globalProviderContainer().read(categoryNodeListWithRootStreamProvider);
    connect(&stream, &StreamStateBase::changed, this, [this] { follow(); });
    // The stream may already hold a value, and then no change signal would come to build the tree,
    // so the first pass is made by hand.
    follow();
}

// Brings the column in line with the stream: without a value the tree goes and an error text, if
// there is one, is shown; with a value the error goes and the tree is created or refreshed.
void CategorySelectWidget::follow()
{
    auto &stream = globalProviderContainer().read(categoryNodeListWithRootStreamProvider);
    if (!stream.value()) {
        // Deleting null does nothing, and the QPointer clears itself, so the next value finds
        // m_tree null and builds a new tree.
        delete m_tree.data();
        if (!stream.error().isEmpty()) {
            if (!m_error) {
                m_error = TT::label(QString(), &ThemeData::bodyMedium, [] { return TT::color(TT::scheme().error); }, this);
                m_error->setObjectName(QStringLiteral("categoryTreeError"));
                m_error->setContentsMargins(12, 8, 12, 8);
                m_column->insertWidget(m_column->count() - 1, m_error);
            }
            m_error->setText(stream.error());
        }
        return;
    }
    delete m_error.data();
    TreeWidgetNode root = toWidgetNode(*stream.value());
    // An existing tree only gets the new root. The options below, the selected id among them, are
    // therefore applied just once per tree.
    if (m_tree) {
        m_tree->setRoot(std::move(root));
        return;
    }
    TreeWidget::Options o;
    o.rowHeight = kTreeRowHeight;
    o.rowPadding = QMargins(12, 0, 0, 0);
    o.indentation.width = 24;
    o.indentation.thickness = 1;
    o.indentation.style = IndentStyle::squareJoint;
    // The outline-variant colour is the tree's own default; the on-background colour stands in
    // for a scheme without it.
    if (!TT::scheme().outlineVariant) {
        o.indentation.color = TT::color(TT::scheme().onBackground);
    }
    o.animationMs = 300;
    // The "all" category has no row in the tree, so its id is not passed on as a selection.
    if (m_chosen && m_chosen->categoryIndexId != QLatin1String("all")) {
        o.selectedId = m_chosen->categoryIndexId;
    }
    // The row is handed over without a parent. An empty data field means the root, which gets a
    // fixed title instead of one from a category.
    o.nodeBuilder = [](const TreeWidgetNode &node) -> QWidget * {
        const auto *category = std::any_cast<CategoryEntity>(&node.data);
        if (!category) {
            return rowContent(QStringLiteral("category"), [] { return TT::color(TT::scheme().onSurface); },
                QStringLiteral("分类"), &ThemeData::bodyMedium, 700);
        }
        return rowContent(QStringLiteral("category"), categoryIconColor(*category), category->title,
            &ThemeData::titleSmall, 0);
    };
    // Capturing this is sound because the tree is a child of this widget and is destroyed with it.
    o.onTap = [this](const TreeWidgetNode &node) { tap(node); };
    o.onExpansionChanged = [](const TreeWidgetNode &node, bool expanded) {
        const auto *category = std::any_cast<CategoryEntity>(&node.data);
        if (!category) {
            // The root has no category record to hold its state, so its flag goes to the settings.
            SpUtil::putBool(QStringLiteral("root_category_expanded"), expanded);
            return;
        }
        globalProviderContainer().read(categoryOperationsProvider).changeExpanded(*category, expanded, false);
    };
    m_tree = new TreeWidget(std::move(root), std::move(o), this);
    m_tree->setObjectName(QStringLiteral("categoryTree"));
    m_column->insertWidget(m_column->count() - 1, m_tree);
}

void CategorySelectWidget::tap(const TreeWidgetNode &node)
{
    // The pointer form of any_cast returns null on a mismatch instead of throwing, so the root
    // needs no separate test.
    const auto *category = std::any_cast<CategoryEntity>(&node.data);
    if (!category && m_showInbox) {
        return;
    }
    LogUtil::d(QStringLiteral("onItemTap node=") + (category ? category->title : QString()));
    if (m_onSelected) {
        m_onSelected(category ? std::optional<CategoryEntity>(*category) : std::nullopt);
    }
}

ModalLayer *DialogUtil::showCategorySelectDialog(QWidget *context, std::optional<CategoryEntity> chosen,
    std::function<void(std::optional<CategoryEntity>)> onSelected, CategorySelectDialogOptions options)
{
    // The picker needs the layer to close it, but the layer is created from the picker. The shared
    // holder breaks that circle: the callback captures it empty, and it is filled once the dialog
    // exists. The QPointer inside turns null if the layer is destroyed first.
    auto layerRef = std::make_shared<QPointer<ModalLayer>>();
    auto *picker = new CategorySelectWidget(options.showInbox, options.showAll, std::move(chosen),
        [layerRef, onSelected](const std::optional<CategoryEntity> &answer) {
            ModalLayer *layer = *layerRef;
            // A further tap after the layer has stopped being open is dropped, so the caller does
            // not get a second answer.
            if (!layer || !layer->isOpen()) {
                return;
            }
            // The layer is dismissed before the caller is told, so a dialog opened from onSelected
            // does not compete with an open picker.
            layer->dismiss();
            if (onSelected) {
                onSelected(answer);
            }
        });
    picker->setObjectName(QStringLiteral("categorySelect"));
    DialogOptions o;
    o.title = QStringLiteral("选择分类");
    o.dialogWidth = DialogWidth::small;
    // An empty function stands in for a missing handler, so onCancel is always callable.
    o.onCancel = options.onCancel ? std::move(options.onCancel) : [] {};
    ModalLayer *layer = showCustomDialog(context, picker, std::move(o));
    *layerRef = layer;
    return layer;
}

ModalLayer *DialogUtil::showCategorySelectDialog(QWidget *context,
    std::function<void(std::optional<ChosenCategory>)> onChosen, std::function<void()> onCancel)
{
    CategorySelectDialogOptions o;
    o.onCancel = std::move(onCancel);
    // Reuses the full version with nothing preselected and reduces its answer to id and title. An
    // empty answer stays empty, so the caller can still tell it from a cancel, which arrives
    // through onCancel.
    return showCategorySelectDialog(
        context, std::nullopt,
        [onChosen](std::optional<CategoryEntity> category) {
            if (!onChosen) {
                return;
            }
            onChosen(category ? std::optional<ChosenCategory>(ChosenCategory { category->categoryIndexId, category->title })
                              : std::nullopt);
        },
        std::move(o));
}

} // namespace tarnwick
