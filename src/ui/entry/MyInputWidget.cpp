/*
 * Builds the quick-entry panel and saves what is typed in it. Both text fields write their edits
 * into the shared pending entry; that entry and the mode provider signal their changes, and
 * follow() then sets the hints, toolbar and mode switch from them. Title text also passes through
 * the controller, which reports the tags and supplies the title to store. Saving runs as a
 * coroutine that may outlive the panel: it copies what it needs, awaits the insert, then clears
 * the entry before closing. Choosing a template drops the entry and opens the item the template
 * page names.
 */
#include "ui/entry/MyInputWidget.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "core/entry/InputModeNotifier.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/InputModeBtnGroup.h"
#include "ui/entry/InputUtilIconBtnGroupWidget.h"
#include "ui/entry/MyTextEditingController.h"
#include "ui/entry/TagsWrapWidget.h"
#include "ui/entry/TemplateSelectPage.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Navigator.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/CaptionRoom.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

constexpr int kTitleLimit = 250;
constexpr int kContentLimit = 10000;

qint64 currentMode()
{
    return globalProviderContainer().read(inputModeProvider).value();
}

QToolButton *iconButton(const QString &name, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(22, 22));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

struct ModeTexts
{
    QString barTitle;
    QString titleHint;
    QString contentHint;
    QString success;
};

ModeTexts textsFor(qint64 mode, const QString &taskHint)
{
    switch (mode) {
    case 2:
        return { QStringLiteral("创建小记"), QStringLiteral("添加小记标题（选填）"), QStringLiteral("请输入小记内容"),
            QStringLiteral("已添加到小记") };
    case 3:
        return { QStringLiteral("创建笔记"), QStringLiteral("添加笔记标题"), QStringLiteral("请输入笔记内容"),
            QStringLiteral("已添加到笔记") };
    default:
        return { QStringLiteral("创建任务"), taskHint, QStringLiteral("请输入任务描述（选填）"),
            QStringLiteral("已添加到待办") };
    }
}

// The memo mode's tip: one line 48 high, its text shrinking down to size 10 and then cut with an
// ellipsis.
class MemoTip : public QWidget
{
public:
    static inline const QString kText = QStringLiteral("Tips：小记用于快速记录临时想法，以后再整理到待办或笔记。");
    MemoTip()
    {
        setObjectName(QStringLiteral("memoTip"));
        // The text is painted, not held by a label, so this is what gives it to screen readers.
        setAccessibleName(kText);
        setFixedHeight(48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont f = TT::font(TT::data().bodyMedium);
        const QRect box = rect().adjusted(4, 0, -4, 0);
        // Leaves f at the largest size whose text fits. Suppose the widget is 408 wide, so the box
        // is 400: a text measuring 430 at size 14 and 399 at 13 stops the loop at 13. At 10 it
        // stops whatever the width, and the elision below does the rest.
        for (int px = 14; px >= 10; --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(kText) <= box.width() || px == 10) {
                break;
            }
        }
        painter.setFont(f);
        painter.setPen(TT::color(TT::scheme().onSurfaceVariant));
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(f).elidedText(kText, Qt::ElideRight, box.width()));
    }
};

// The route name on top of the stack is a detail page: the panel was opened from one, and
// nothing more is opened.
bool detailPageOnTop()
{
    Navigator *nav = Navigator::root();
    if (!nav) {
        return false;
    }
    for (const QString &name :
        { QStringLiteral("mediumdetailpage"), QStringLiteral("smalldetailpage"), QStringLiteral("taskdetailpage") }) {
        const RouteDef *route = nav->findByName(name);
        if (route && route->path == nav->currentPath()) {
            return true;
        }
    }
    return false;
}

// Shows the new item in the detail pane (large windows) or its detail page.
void openDetailOf(const QString &todoIndexId, qint64 kind, bool medium, bool small)
{
    // The type and id are set before a page is pushed, so that the page can find them when it is
    // built. They are also set when there is no navigator or neither flag is given, as the detail
    // pane of a large window needs no page.
    auto &c = globalProviderContainer();
    c.read(currentDetailTypeProvider).set(kind == 2 || kind == 3 ? kind : 1);
    c.read(currentTodoIndexIdProvider).setCurrentTodoIndexId(todoIndexId);
    Navigator *nav = Navigator::root();
    if (!nav) {
        return;
    }
    if (medium) {
        nav->pushNamed(QStringLiteral("mediumdetailpage"));
    } else if (small) {
        nav->pushNamed(QStringLiteral("smalldetailpage"));
    }
}
} // namespace

// A free function holding a QPointer, not a member, because the panel may be destroyed while the
// insert is awaited and a plain this would then dangle. The arguments are taken by value so that
// they live in the coroutine's own frame. A co_return before the insert leaves the panel and the
// pending entry as they were.
QCoro::Task<void> runSave(QPointer<MyInputWidget> panel, bool checkRequired, bool showSuccessToast, bool openDetail)
{
    if (!panel || panel->m_saving) {
        co_return;
    }
    // Mode, entry and tags are copied before the await, because the mode and the entry are shared
    // and may have changed by the time the coroutine resumes.
    const qint64 mode = currentMode();
    const Todo entry = inputtingCoreData().value();
    // The title as it will be stored: without its tags and recognised phrases. A title that is
    // nothing but those would be stored empty, so it is what the check looks at.
    const QString title = panel->m_controller->textWithoutLabels();
    const QStringList tags = panel->m_tagNames;
    qint64 type = 1;
    if (mode == 1) {
        if (checkRequired && title.isEmpty()) {
            ToastUtil::showError(QStringLiteral("标题不能为空"));
            co_return;
        }
    } else if (mode == 2) {
        type = 2;
        if (checkRequired && entry.content.isEmpty()) {
            ToastUtil::showError(QStringLiteral("内容不能为空"));
            co_return;
        }
    } else {
        type = 3;
        if (checkRequired && title.isEmpty()) {
            ToastUtil::showError(QStringLiteral("标题不能为空"));
            co_return;
        }
        if (checkRequired && entry.content.isEmpty()) {
            ToastUtil::showError(QStringLiteral("内容不能为空"));
            co_return;
        }
    }
    // A child item is stored as type 1 whatever the mode: with a parent set, a type of 2 or 3
    // chosen above goes back to 1.
    if (!entry.parentIndexId.isEmpty()) {
        type = 1;
    }
    // The copy gets the stripped title while entry keeps the raw one, which the comparison after
    // the save depends on.
    const Todo item = entry.copyWith({ .title = title, .type = type });
    const QString success = textsFor(mode, QString()).success;
    // Measured now, because the panel that the window size is read from may be gone after the
    // await.
    const bool medium = Responsive::isMedium(panel);
    const bool small = Responsive::isSmall(panel);

    // While the item is written the panel takes no edits and no second press, so nothing typed
    // meanwhile is lost and nothing is saved twice.
    panel->setSaving(true);
    QString newId;
    try {
        newId = co_await globalProviderContainer().read(coreDataOperationsProvider).insertWithTagStringList(item, tags);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("saving a new item failed: ") + QString::fromUtf8(e.what()));
        if (panel) {
            panel->setSaving(false);
        }
        ToastUtil::showError(QStringLiteral("保存失败，请重试"));
        co_return;
    }
    // Unlocked before the result is looked at, so that a refused save leaves a panel that can be
    // edited.
    if (panel) {
        panel->setSaving(false);
    }
    if (newId.isEmpty()) {
        // Refused (the services told the user why): the panel stays as it was.
        co_return;
    }
    if (showSuccessToast) {
        ToastUtil::showSuccess(success);
    }
    if (!panel || !panel->isVisible()) {
        // Closed while saving: the saved entry is still reset, so that opening the panel again
        // does not offer to save it a second time; an entry edited since is left alone.
        if (inputtingCoreData().value() == entry) {
            inputtingCoreData().clearCoreData();
        }
        co_return;
    }
    // Cleared before the close, so the next panel starts from a reset entry and does not restore
    // what was just saved.
    inputtingCoreData().clearCoreData();
    panel->closePanel();
    // Asked after closePanel, because the panel is a route itself and would otherwise be the one
    // on top.
    if (detailPageOnTop()) {
        co_return;
    }
    if (openDetail) {
        openDetailOf(newId, mode, medium, small);
    }
}

// The pending entry outlives the panel and may still carry a parent from an earlier opening for a
// child item. Just the parent is reset here; a title or content left unsaved is offered again.
void MyInputWidget::openForNewEntry(QWidget *context)
{
    inputtingCoreData().setParentIndexId(QString());
    PageUtil::openPage(context, routeName);
}

const QStringList &MyInputWidget::taskHints()
{
    static const QStringList hints { QStringLiteral("添加一条新任务"), QStringLiteral("试试“提醒我明天上午取快递”"),
        QStringLiteral("试试“提醒晚上六点半看电影”") };
    return hints;
}

MyInputWidget::MyInputWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("myInputWidget"));
    // The index runs from 0 to 2, so the bound must change with the number of hints. The choice is
    // kept in a member so that follow() shows the same hint on each run.
    m_taskHint = taskHints().at(static_cast<int>(GenerateUtil::random()->bounded(3)));
    const Todo entry = inputtingCoreData().value();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title bar.
    auto *bar = new SurfaceFrame(HarmonyRectangleBorder(0), [] { return TT::color(TT::scheme().surface); }, this);
    bar->setObjectName(QStringLiteral("entryTitleBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 4, 8, 4);
    m_close = iconButton(QStringLiteral("closePanel"), QStringLiteral("关闭"), bar);
    m_barTitle = TT::label(QString(), &ThemeData::titleMedium, [] { return TT::color(TT::scheme().onSurface); }, bar);
    m_barTitle->setObjectName(QStringLiteral("entryTitle"));
    m_templates = iconButton(QStringLiteral("templatesButton"), QStringLiteral("模板"), bar);
    barRow->addWidget(m_close);
    barRow->addWidget(m_barTitle, 1, Qt::AlignCenter);
    barRow->addWidget(m_templates);
    CaptionRoom::addTo(bar);
    column->addWidget(bar);
    connect(m_close, &QToolButton::clicked, this, [this] { closePanel(); });
    markAsLeaveControl(m_close);
    connect(m_templates, &QToolButton::clicked, this, [this] { openTemplatePage(); });

    // Title field first: the free area's views take its controller.
    m_panel = new SurfaceFrame(HarmonyRectangleBorder::top(16), [] { return TT::color(TT::scheme().surface); }, this);
    m_panel->setObjectName(QStringLiteral("entryPanel"));
    m_title = new EntryPanelTextField(1, 3, kTitleLimit, m_panel);
    m_title->setObjectName(QStringLiteral("titleField"));
    m_title->setFont(TT::font(TT::data().titleMedium));
    // Set before the controller and the textChanged handler are attached, so restoring the text
    // neither runs an analysis nor writes back to the entry.
    m_title->setPlainText(entry.title);
    m_controller = new MyTextEditingController(
        m_title,
        [this](const QStringList &tags) {
            m_tagNames = tags;
            // The callback is handed over before the toolbar is built further down, hence the null
            // test; the tags are stored in either case.
            if (m_toolbar) {
                m_toolbar->setTagNames(tags);
            }
        },
        globalProviderContainer(), this);

    // Free area: the mode switch and add-and-open along its bottom, the tag suggestions over it.
    m_free = new QWidget(this);
    m_free->setObjectName(QStringLiteral("entryFreeArea"));
    auto *freeGrid = new QGridLayout(m_free);
    freeGrid->setContentsMargins(0, 0, 0, 0);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(12, 8, 12, 8);
    m_modeSwitch = new InputModeBtnGroup(m_controller, m_free);
    m_open = iconButton(QStringLiteral("addAndOpen"), QStringLiteral("添加并打开"), m_free);
    bottomRow->addWidget(m_modeSwitch);
    bottomRow->addStretch(1);
    bottomRow->addWidget(m_open);
    freeGrid->addLayout(bottomRow, 0, 0, Qt::AlignBottom);
    m_tagStrip = new TagsWrapWidget(m_controller, &m_suggestions,
        [this](const QString &text) {
            LogUtil::d(QStringLiteral("text:") + text);
            changeTitle(text);
        },
        m_free);
    freeGrid->addWidget(m_tagStrip, 0, 0);
    m_tagStrip->raise();
    column->addWidget(m_free, 1);
    connect(m_open, &QToolButton::clicked, this, [this] { saveData(false, false, true); });

    // The panel.
    auto *panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(16, 12, 12, 8);
    panelColumn->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    m_send = iconButton(QStringLiteral("sendButton"), QStringLiteral("发送"), m_panel);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_send, 0, Qt::AlignBottom);
    panelColumn->addLayout(titleRow);
    connect(m_send, &QToolButton::clicked, this, [this] { saveData(true, true, false); });

    auto *contentBox = new SurfaceFrame(
        HarmonyRectangleBorder(10), [] { return TT::color(TT::scheme().surfaceContainerHigh); }, m_panel);
    auto *contentColumn = new QVBoxLayout(contentBox);
    contentColumn->setContentsMargins(8, 6, 8, 6);
    m_content = new EntryPanelTextField(2, 5, kContentLimit, contentBox);
    m_content->setObjectName(QStringLiteral("contentField"));
    m_content->setFont(TT::font(TT::data().bodyMedium));
    m_content->setPlainText(entry.content);
    m_content->viewport()->setAutoFillBackground(false);
    m_content->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    contentColumn->addWidget(m_content);
    panelColumn->addWidget(contentBox);

    // Parented to the panel so that it goes with it even when memo mode never shows it.
    m_toolbar = new InputUtilIconBtnGroupWidget(m_controller, m_panel);
    m_toolbar->hide();
    auto *toolbar = m_toolbar;
    // Page 0 is the toolbar and page 1 the memo tip, the order follow() relies on. The first
    // function hands out the toolbar already made, so m_toolbar is the widget shown; the second
    // creates the tip when it is called.
    m_under = new FadeIndexedStack(
        { [toolbar] { return static_cast<QWidget *>(toolbar); },
            [] { return static_cast<QWidget *>(new MemoTip); } },
        300, m_panel);
    m_under->setFixedHeight(48);
    panelColumn->addWidget(m_under);
    column->addWidget(m_panel);

    m_title->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_title->viewport()->setAutoFillBackground(false);
    // The controller attached its own handler earlier, and Qt runs handlers in the order they were
    // connected. The tags are therefore collected before the new text reaches the entry.
    connect(m_title, &QPlainTextEdit::textChanged, this, [this] { changeTitle(m_title->toPlainText()); });
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        const Todo t = inputtingCoreData().value();
        const QString text = m_content->toPlainText();
        if (t.content != text) {
            inputtingCoreData().setNewCoreData(t.copyWith({ .content = text }));
        }
    });

    auto &c = globalProviderContainer();
    connect(&c.read(inputModeProvider), &NotifierBase::changed, this, [this] { follow(); });
    connect(&inputtingCoreData(), &NotifierBase::changed, this, [this] { follow(); });
    connect(&c.read(titleControllerRefreshTriggerProvider), &NotifierBase::changed, this, [this] {
        // A value of 0 or less asks for nothing. Otherwise the analysis waits for the event loop,
        // so it runs after the code that raised the trigger has returned.
        if (globalProviderContainer().read(titleControllerRefreshTriggerProvider).value() > 0) {
            QTimer::singleShot(0, m_controller, [c = QPointer<MyTextEditingController>(m_controller)] {
                if (c) {
                    c->refresh();
                }
            });
        }
    });
    TT::follow(this, [this] {
        const auto &s = TT::scheme();
        m_close->setIcon(IconUtil::icon(QStringLiteral("close"), TT::color(s.onSurface), 22));
        m_templates->setIcon(IconUtil::icon(QStringLiteral("template"), TT::color(s.onSurface), 22));
        m_send->setIcon(IconUtil::icon(QStringLiteral("send"), TT::color(TT::data().paint.accentIcon), 22));
        m_open->setIcon(IconUtil::icon(QStringLiteral("open_detail"), TT::color(s.onSurface, 0.8), 22));
    });
    // The connections report later changes, so the first state is applied by hand. This has to
    // come last, as follow() uses the widgets without null tests.
    follow();
}

MyInputWidget::~MyInputWidget() = default;

QSize MyInputWidget::sizeHint() const
{
    // As a route the panel covers the window, its free area transparent over the barrier.
    if (parentWidget()) {
        return parentWidget()->size();
    }
    return QSize(600, 480);
}

// Derives what it sets from the current mode and entry, so it can run as often as needed. It runs
// on each signalled change of the entry, typing included, and therefore must not write to the
// entry itself, or it would set itself off again.
void MyInputWidget::follow()
{
    const qint64 mode = currentMode();
    const Todo t = inputtingCoreData().value();
    const ModeTexts texts = textsFor(mode, m_taskHint);
    m_barTitle->setText(texts.barTitle);
    m_title->setPlaceholderText(texts.titleHint);
    m_content->setPlaceholderText(texts.contentHint);
    const bool task = mode == 1;
    const bool memo = mode == 2;
    const bool topLevel = t.parentIndexId.isEmpty();
    m_modeSwitch->setVisible(topLevel);
    // A top-level note, for example, gets pin, tags and category, but no date, priority or
    // assignee; those three are for tasks.
    m_toolbar->setFlags({ .showPin = !memo,
        .showDate = task,
        .showTags = !memo,
        .showPriority = task,
        .showCategory = topLevel,
        .showAssignee = task });
    m_under->setIndex(memo ? 1 : 0);
}

// Reached from the title field and from the tag strip. The entry keeps the raw text, with tags and
// phrases still in it, so that reopening the panel restores what was typed; the stripping happens
// in runSave.
void MyInputWidget::changeTitle(const QString &text)
{
    const Todo t = inputtingCoreData().value();
    if (t.title != text) {
        inputtingCoreData().setNewCoreData(t.copyWith({ .title = text }));
    }
}

// The fields become read-only instead of disabled, which leaves them the focus. The close button
// stays enabled, so the panel can be left during a save; runSave handles that case.
void MyInputWidget::setSaving(bool saving)
{
    m_saving = saving;
    m_title->setReadOnly(saving);
    m_content->setReadOnly(saving);
    m_send->setEnabled(!saving);
    m_open->setEnabled(!saving);
    m_toolbar->setEnabled(!saving);
    m_modeSwitch->setEnabled(!saving);
    m_templates->setEnabled(!saving);
}

// Returns as soon as the coroutine first suspends. Its task is dropped and the coroutine runs on
// by itself, so the user learns the outcome from the messages and a caller gets none.
void MyInputWidget::saveData(bool checkRequired, bool showSuccessToast, bool openDetail)
{
    runSave(QPointer<MyInputWidget>(this), checkRequired, showSuccessToast, openDetail);
}

void MyInputWidget::closePanel()
{
    PageUtil::closePage(this);
}

void MyInputWidget::openTemplatePage()
{
    QPointer<MyInputWidget> self(this);
    PageUtil::openPageForResult(this, new TemplateSelectPage(currentMode()), [self](const QVariant &result) {
        // Closed without applying a template: the panel stays as it was.
        if (!self || !self->isVisible() || !result.canConvert<TemplateApplyResult>()) {
            return;
        }
        const TemplateApplyResult applied = result.value<TemplateApplyResult>();
        inputtingCoreData().clearCoreData();
        const bool medium = Responsive::isMedium(self);
        const bool small = Responsive::isSmall(self);
        self->closePanel();
        openDetailOf(applied.todoIndexId, applied.type, medium, small);
    });
}

void MyInputWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The free area is transparent: what lies behind the panel (the half-transparent dialog
    // surface on a wide window, the route's barrier over the page on a narrow one) shows through.
    // The route frame would fill it with the window's colour.
    SurfaceFrame::showThrough(this);
    // Show events can come again, for instance after the widget was hidden; the caret the user has
    // placed is then left alone.
    if (m_shownOnce) {
        return;
    }
    m_shownOnce = true;
    QPointer<MyInputWidget> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) {
            return;
        }
        self->m_title->setFocus(Qt::OtherFocusReason);
        QTextCursor c = self->m_title->textCursor();
        c.movePosition(QTextCursor::End);
        self->m_title->setTextCursor(c);
        // The restored title is analysed once, so its tags and phrases count when it is saved
        // without another edit.
        self->m_controller->refresh();
    });
}

void MyInputWidget::mousePressEvent(QMouseEvent *event)
{
    // A press that no field or button took, outside the panel, closes it without saving.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        closePanel();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace tarnwick
