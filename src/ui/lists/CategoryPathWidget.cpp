/*
 * Shows the path to the selected category as a row of clickable elements and lets the user move
 * along it or act on a part of it. The state lives in the global providers: a click writes the
 * view kind and category id there, their change signals call rebuild, and rebuild replaces the old
 * widgets with new ones made from what the providers then hold. A right click goes through a popup
 * menu to runMenuEntry, which opens dialogs or a page and hands edits and deletions to the
 * category operations. As elements are short-lived, clicks are queued and callbacks hold copies of
 * the category.
 */
#include "ui/lists/CategoryPathWidget.h"

#include "core/account/UserInfo.h"
#include "core/base/LogUtil.h"
#include "core/categories/CategoryOperations.h"
#include "core/categories/CategoryTreeState.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/lists/MemoNoteItemActions.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/RouteTable.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

namespace tarnwick {

namespace {

// Marks the record of the path's first element. selectPathItem compares against it to leave the
// category view, and _editCategoryOnPC to refuse a menu.
const QString kAllId = QStringLiteral("all");

// This record is built here, not read from a stream. Its colour is the theme's at the time of the
// call, so a theme change needs a rebuild to reach it.
CategoryEntity allRecord()
{
    CategoryEntity all;
    all.categoryIndexId = kAllId;
    all.title = QStringLiteral("全部分类");
    all.color = toHexString(ToolkitTheme::scheme().onSurface);
    return all;
}

// Id and colour stay at their defaults: the empty id keeps the category menu closed for this chip.
CategoryEntity inboxRecord()
{
    CategoryEntity inbox;
    inbox.title = QStringLiteral("收集箱");
    return inbox;
}

// An element of the frame or a chip: its title in the category's colour, ink on hover and
// press; a chip has its own surface-coloured pill.
class PathElement : public QWidget
{
public:
    // The element keeps its own copy of the category, so it does not depend on the stream's list
    // staying alive. Title and size are fixed here; a changed title needs a new element.
    PathElement(const CategoryEntity &category, bool chip, CategoryPathWidget *owner)
        : m_category(category)
        , m_chip(chip)
        , m_owner(owner)
    {
        setObjectName(chip ? QStringLiteral("CategoryPathSubItem") : QStringLiteral("CategoryPathItem"));
        // With this attribute Qt repaints the element when the pointer enters or leaves, which the
        // underMouse() test in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(category.title);
        const QFontMetrics fm(font());
        const QSize text = fm.size(Qt::TextSingleLine, category.title);
        // The padding is part of the fixed size: a title 50 pixels wide gives a chip of 66 and a
        // path element of 58, both 8 taller than the text.
        setFixedSize(text.width() + (chip ? 16 : 8), text.height() + 8);
    }
    const CategoryEntity &category() const { return m_category; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_chip) {
            p.setPen(Qt::NoPen);
            p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().surface));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // The highlight lies over the pill and under the text, twice as strong while the left
        // button is held.
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().onSurface, m_pressed ? 0.12 : 0.06));
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        p.setFont(font());
        // An empty colour is passed on as no category at all, so that ColorUtil picks the colour
        // instead of reading an empty string.
        p.setPen(ToolkitTheme::inkFor(
            ColorUtil::fromCategory(m_category.color.isEmpty() ? std::nullopt : std::optional(m_category))));
        p.drawText(rect(), Qt::AlignCenter, m_category.title);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed = event->button() == Qt::LeftButton;
        update();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that took the press even when the pointer has since
        // left it, so letting go outside cancels the click.
        const bool inside = rect().contains(event->position().toPoint());
        m_pressed = false;
        update();
        if (!inside || !m_owner) {
            return;
        }
        if (event->button() == Qt::LeftButton) {
            // Selecting rebuilds the header, and this element with it: act after this event.
            const CategoryEntity category = m_category;
            const bool chip = m_chip;
            // The lambda holds copies because this element may be gone when it runs. With the
            // owner as context, Qt drops the queued call if the header is destroyed first.
            QMetaObject::invokeMethod(
                m_owner, [category, chip] {
                    chip ? CategoryPathWidget::selectSubItem(category) : CategoryPathWidget::selectPathItem(category);
                },
                Qt::QueuedConnection);
        } else if (event->button() == Qt::RightButton) {
            LogUtil::d(QStringLiteral("onSecondaryTapUp details=") + QStringLiteral("(%1, %2)")
                    .arg(event->globalPosition().x())
                    .arg(event->globalPosition().y()));
            m_owner->_editCategoryOnPC(m_category, event->globalPosition().toPoint());
        }
    }

private:
    CategoryEntity m_category;
    bool m_chip;
    bool m_pressed = false;
    // Becomes null when the header is destroyed; the release handler checks it before use.
    QPointer<CategoryPathWidget> m_owner;
};

// The frame around the path: surface fill, corners of 8 and a 2-pixel border in the selected
// category's colour.
class PathFrame : public QWidget
{
public:
    // The colour is fixed for the frame's lifetime; rebuild makes a new frame when the category or
    // theme changes.
    explicit PathFrame(QColor border)
        : m_border(std::move(border))
    {
        setObjectName(QStringLiteral("categoryPathFrame"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border, 2));
        p.setBrush(ToolkitTheme::color(ToolkitTheme::scheme().surface));
        // A 2-pixel pen is centred on its path, so the path is moved in by 1 to keep the border
        // within the widget: at a width of 100 it runs from 1 to 99 and the ink covers 0 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }

private:
    QColor m_border;
};

// Used for the ">" separators and for stream errors, which are shown in the row itself. Without
// word wrap a long error cannot make the header taller than one line of text would.
QLabel *textLabel(const QString &text)
{
    QLabel *label = ToolkitTheme::label(
        text, &ThemeData::titleSmall, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurfaceVariant); });
    label->setWordWrap(false);
    return label;
}

} // namespace

// m_row is created on m_content, so m_content has to stay declared before it in the class.
CategoryPathWidget::CategoryPathWidget(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_row(new QHBoxLayout(m_content))
{
    setObjectName(QStringLiteral("CategoryPathWidget"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_row->setContentsMargins(0, 0, 8, 0);
    m_row->setSpacing(0);
    setWidget(m_content);
    // The header is as high as its row; the row's needs change with every rebuild.
    m_content->installEventFilter(this);

    // The streams and the view kind share one slot. One click may thus cause several rebuilds, but
    // as each reads the whole state afresh, the order of the signals does not matter.
    for (const StreamStateBase *stream : std::initializer_list<const StreamStateBase *> {
             &globalProviderContainer().read(currentCategoryAncestorsStreamProvider), &globalProviderContainer().read(currentCategorySubListStreamProvider),
             &globalProviderContainer().read(currentCategoryStreamProvider) }) {
        connect(stream, &StreamStateBase::changed, this, &CategoryPathWidget::rebuild);
    }
    connect(&globalProviderContainer().read(currentShowWhatProvider), &NotifierBase::changed, this, &CategoryPathWidget::rebuild);
    ToolkitTheme::follow(this, [this] { rebuild(); });
}

QStringList CategoryPathWidget::shownTexts() const { return m_texts; }

// Runs in a fixed order: clear the row, build the frame with the path, add the chips, then show
// the new widgets and announce the new size. m_texts is filled alongside. With "Work" and its
// child "Reports" selected and one category "July" below, it holds "全部分类", ">", "Work", ">",
// "Reports", "[July]".
void CategoryPathWidget::rebuild()
{
    // takeAt hands over the layout item but leaves its widget a child of m_content. The widget is
    // hidden at once since deleteLater waits for the event loop, and the click or menu that led
    // here may still be using it.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_texts.clear();
    const TaskPageShowWhat showWhat = globalProviderContainer().read(currentShowWhatProvider).value();
    const CurrentCategoryStream &current = globalProviderContainer().read(currentCategoryStreamProvider);
    // With no selected category, or one without a colour, the border falls back to the theme's
    // primary colour.
    const QColor border = current.value() && !current.value()->color.isEmpty()
        ? ColorUtil::fromCategory(current.value())
        : ToolkitTheme::color(ToolkitTheme::scheme().primary);

    auto *frame = new PathFrame(border);
    auto *inFrame = new QHBoxLayout(frame);
    inFrame->setContentsMargins(8, 2, 8, 2);
    inFrame->setSpacing(0);
    inFrame->addWidget(new PathElement(allRecord(), false, this));
    m_texts.append(QStringLiteral("全部分类"));
    // Other view kinds have no chain, so their frame holds just the first element.
    if (showWhat == TaskPageShowWhat::category) {
        const CurrentCategoryAncestorsStream &chain = globalProviderContainer().read(currentCategoryAncestorsStreamProvider);
        // An error does not replace the chain: if the stream still has a value, its categories
        // follow the error text.
        if (!chain.error().isEmpty()) {
            inFrame->addWidget(textLabel(chain.error()));
            m_texts.append(chain.error());
        }
        for (const CategoryEntity &category : chain.value().value_or(QList<CategoryEntity> {})) {
            inFrame->addWidget(textLabel(QStringLiteral(">")));
            inFrame->addWidget(new PathElement(category, false, this));
            m_texts << QStringLiteral(">") << category.title;
        }
    }
    // The row has no spacing and hardly any margins of its own, so this box supplies the gap
    // around the frame.
    auto *frameBox = new QWidget;
    auto *frameMargins = new QHBoxLayout(frameBox);
    frameMargins->setContentsMargins(16, 4, 8, 4);
    frameMargins->addWidget(frame);
    m_row->addWidget(frameBox);

    QList<CategoryEntity> chips;
    // The inbox is offered as the first chip, and just in the view of all categories; the stream's
    // categories follow it.
    if (showWhat == TaskPageShowWhat::all) {
        chips.append(inboxRecord());
    }
    const CategoryTreeStream &subs = globalProviderContainer().read(currentCategorySubListStreamProvider);
    // A stream that has no value yet simply adds no chips; its change signal brings a rebuild
    // later.
    for (const CategoryWithSub &sub : subs.value().value_or(QList<CategoryWithSub> {})) {
        chips.append(sub.category);
    }
    for (const CategoryEntity &chip : chips) {
        m_row->addWidget(new PathElement(chip, true, this));
        m_row->addSpacing(8);
        m_texts.append(QLatin1Char('[') + chip.title + QLatin1Char(']'));
    }
    if (!subs.error().isEmpty()) {
        m_row->addWidget(textLabel(subs.error()));
        m_texts.append(subs.error());
    }
    // Takes up the spare width, so that the frame and chips stay together on the left.
    m_row->addStretch(1);
    // Widgets added to a header on screen stay hidden until shown, and the row's size leaves
    // hidden widgets out: shown at once, the header keeps the height of what it shows.
    for (QWidget *w : m_content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The replaced widgets are still children here, but hide() has set this attribute on them,
        // so they are skipped. Without the test they would reappear beside the new ones until they
        // are deleted.
        if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            w->show();
        }
    }
    updateGeometry();
}

// The vertical policy is Fixed, so this height, taken from the row and not from the scroll area,
// is the one the header gets.
QSize CategoryPathWidget::sizeHint() const
{
    return QSize(QScrollArea::sizeHint().width(), m_content->sizeHint().height());
}

// A width of 0 lets the header become narrower than its row, so a long path does not force the
// window wider.
QSize CategoryPathWidget::minimumSizeHint() const
{
    return QSize(0, m_content->sizeHint().height());
}

bool CategoryPathWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Qt posts this event when the content's layout has been invalidated. It is observed and not
    // consumed, as QScrollArea filters the same widget's events to keep up with its size.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

// Leaving the category view resets the id together with the view kind, so that no earlier category
// stays selected behind it.
void CategoryPathWidget::selectPathItem(const CategoryEntity &category)
{
    if (category.categoryIndexId == kAllId) {
        globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
        globalProviderContainer().read(currentCategoryIndexIdProvider).setShowCategoryId(QString());
        return;
    }
    globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    globalProviderContainer().read(currentCategoryIndexIdProvider).setShowCategoryId(category.categoryIndexId);
}

// Needs no test for kAllId, because no chip is made from allRecord(). The inbox chip takes this
// path too and passes the id of its own record.
void CategoryPathWidget::selectSubItem(const CategoryEntity &category)
{
    globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::category);
    globalProviderContainer().read(currentCategoryIndexIdProvider).setShowCategoryId(category.categoryIndexId);
}

// The order is tied to the icon list in _editCategoryOnPC, and the texts to the comparisons in
// runMenuEntry: change an entry in all three places together.
QStringList CategoryPathWidget::menuLabels()
{
    return { QStringLiteral("排序"), QStringLiteral("添加子分类"), QStringLiteral("成员"), QStringLiteral("修改"),
        QStringLiteral("删除") };
}

void CategoryPathWidget::_editCategoryOnPC(const CategoryEntity &category, const QPoint &globalPos)
{
    if (category.categoryIndexId.isEmpty() || category.categoryIndexId == kAllId) {
        return;
    }
    const ExtraColors &extra = ToolkitTheme::data().extraColors;
    const Argb accent = ToolkitTheme::data().paint.accentIcon;
    const QList<std::pair<const char *, Argb>> icons { { "sort", extra.sort }, { "add", accent },
        { "person", extra.moveCategory }, { "edit", extra.edit }, { "delete", extra.deleteColor } };
    const QStringList labels = menuLabels();
    QList<SecondaryTapDialogItem> items;
    // The loop runs over the labels and takes the icon at the same position, so the two lists must
    // have the same length.
    for (int i = 0; i < labels.size(); ++i) {
        items.append({ IconUtil::icon(QString::fromLatin1(icons[i].first), ToolkitTheme::color(icons[i].second), 20),
            labels[i] });
    }
    // The choice may arrive after the header is gone, so the callback holds a guarded pointer, and
    // the category by value. An index outside the labels runs nothing.
    QPointer<CategoryPathWidget> guard(this);
    DialogUtil::showSecondaryTapDialog(this, globalPos, items, [guard, labels, category](int index) {
        if (guard && index >= 0 && index < labels.size()) {
            LogUtil::d(QStringLiteral("onResult action=") + labels[index]);
            guard->runMenuEntry(labels[index], category);
        }
    });
}

// Chooses the action by the label's exact text; a label that matches none of the branches does
// nothing.
void CategoryPathWidget::runMenuEntry(const QString &label, const CategoryEntity &category)
{
    if (label == QStringLiteral("排序")) {
        ToastUtil::showInfo(QStringLiteral("PC端暂未支持"));
    } else if (label == QStringLiteral("添加子分类")) {
        _showAddSubCategoryDialog(category);
    } else if (label == QStringLiteral("成员")) {
        // The order of the tests matters: login comes first, then the check for a root category,
        // and just a signed-in user on a category without a parent reaches the page. The numeric
        // ids travel as strings.
        const UserInfo user = globalProviderContainer().read(userInfoProvider).value();
        if (!user.isLogin()) {
            _showLoginGuideDialog();
        } else if (!category.parentIndexId.isEmpty()) {
            DialogOptions options;
            options.title = QStringLiteral("提示");
            options.okText = QStringLiteral("知道了");
            options.onOk = [] {};
            auto *text = ToolkitTheme::label(QStringLiteral("仅支持根分类查看成员/邀请。\n『") + category.title
                    + QStringLiteral("』不是根分类，无法查看成员。"),
                &ThemeData::bodyMedium, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); });
            text->setContentsMargins(24, 8, 24, 8);
            DialogUtil::showCustomDialog(this, text, options);
        } else {
            PageUtil::openPage(this, QStringLiteral("sharedCategoryManagePage"),
                { { QStringLiteral("rootCategoryId"), category.categoryIndexId },
                    { QStringLiteral("rootTitle"), category.title },
                    { QStringLiteral("ownerId"), QString::number(category.ownerId) },
                    { QStringLiteral("currentUserId"), QString::number(user.userId) } });
        }
    } else if (label == QStringLiteral("修改")) {
        // Neither this callback nor the one for deletion captures the header, so both still work
        // if it is destroyed while the dialog is open. The header shows the result once the
        // streams change.
        DialogUtil::showEditCategoryDialog(
            this, {},
            [](const CategoryEntity &edited) {
                MemoNoteItemActions::runDetached(globalProviderContainer().read(categoryOperationsProvider).update(edited), QStringLiteral("修改分类"));
            },
            QStringLiteral("修改分类"), EditCategoryDialogOptions { .thisCategory = category, .initialParentCategory = std::nullopt });
    } else if (label == QStringLiteral("删除")) {
        SimpleDialogOptions options;
        options.okText = QStringLiteral("删除");
        options.isDangerous = true;
        options.subContent = QStringLiteral("此操作将会删除该分类和其子分类下的所有任务。");
        // Nothing is deleted before the user confirms; the category is copied for that moment.
        options.onOk = [category] {
            MemoNoteItemActions::runDetached(globalProviderContainer().read(categoryOperationsProvider).queryAndDeleteWithSubAndTodo(category), QStringLiteral("删除分类"));
        };
        DialogUtil::showSimpleDialog(
            this, QStringLiteral("确定要删除『") + category.title + QStringLiteral("』吗？"), QStringLiteral("删除"), options);
    }
}

void CategoryPathWidget::_showAddSubCategoryDialog(const CategoryEntity &parent)
{
    TaskLeftSliderWidget::showAddSubCategoryDialog(this, parent);
}

void CategoryPathWidget::_showLoginGuideDialog()
{
    DialogOptions options;
    options.title = QStringLiteral("需要登录");
    options.okText = QStringLiteral("去登录");
    options.cancelText = QStringLiteral("取消");
    options.onOk = [] {
        // The navigator is looked up when the button is pressed; without one, nothing is opened.
        if (Navigator *navigator = Navigator::root()) {
            navigator->pushNamed(RouteTable::nameOf(QStringLiteral("LoginPage")));
        }
    };
    options.onCancel = [] {};
    auto *text = ToolkitTheme::label(QStringLiteral("登录后可使用共享清单功能（加入共享分类、查看成员、邀请成员）。"),
        &ThemeData::bodyMedium, [] { return ToolkitTheme::color(ToolkitTheme::scheme().onSurface); });
    text->setContentsMargins(24, 8, 24, 8);
    DialogUtil::showCustomDialog(this, text, options);
}

} // namespace tarnwick
