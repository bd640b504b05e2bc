/*
 * Shows the stored templates of one kind as a two-column grid and lets the user apply, rename or
 * delete them. Each load is a coroutine that ends in showList, which rebuilds the cards, and
 * layoutCards then sizes and places them. A switch of kind or a template change starts another
 * load, and a serial number drops answers that a newer load has overtaken. Renaming and deleting
 * leave the list alone and rely on the change signal to reload it. Callbacks of cards and dialogs
 * reach the page through a QPointer, because it may be closed before they run.
 */
#include "ui/entry/TemplateSelectPage.h"

#include "core/base/ProviderContainer.h"
#include "core/categories/CoreDataTemplateService.h"
#include "core/db/ChangeHub.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/sync/DeletedRecordNotice.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/shell/IconUtil.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/AppBarRightCloseWidget.h"
#include "ui/toolkit/CaptionRoom.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/LeaveGesture.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/RouteBackButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include <exception>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
// Width divided by height, so a card 290 wide is 200 high.
constexpr double kCardRatio = 1.45;
// Used both as the grid's spacing and in the width sum of layoutCards; the two must agree or the
// columns no longer fill the row.
constexpr int kTemplateGap = 12;

// Text cut to at most two lines with an ellipsis.
QString twoLines(const QString &text, const QFont &font, int width)
{
    const QFontMetrics fm(font);
    QString first;
    int i = 0;
    // Breaks between characters, not words. The whole line so far is measured each time, so the
    // loop stops before the first character that would pass the width.
    for (; i < text.size(); ++i) {
        if (text[i] == u'\n' || fm.horizontalAdvance(first + text[i]) > width) {
            break;
        }
        first += text[i];
    }
    QString rest = text.mid(i);
    // The line break that ended the first line is dropped and later ones become spaces, which
    // keeps the remainder on one line. With enough width, "ab\ncd\nef" gives "ab" above "cd ef".
    if (rest.startsWith(u'\n')) {
        rest.remove(0, 1);
    }
    rest.replace(u'\n', u' ');
    // Text that fits in one line comes back without a line break, so a single trailing newline
    // adds no empty second line.
    return rest.isEmpty() ? first : first + u'\n' + fm.elidedText(rest, Qt::ElideRight, width);
}

// One template: title, "more" button, preview. A tap applies, a right click opens the menu.
class TemplateCard : public QWidget
{
public:
    TemplateCard(const QString &title, const QString &preview, std::function<void()> onTap,
        std::function<void(const QPoint &)> onMenu, QWidget *parent)
        : QWidget(parent)
        , m_titleText(title)
        , m_previewText(preview)
        , m_onTap(std::move(onTap))
        , m_onMenu(std::move(onMenu))
    {
        setObjectName(QStringLiteral("templateCard"));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the card when the pointer enters or leaves, which paintEvent needs
        // because it reads underMouse().
        setAttribute(Qt::WA_Hover);
        setAccessibleName(title);
        m_title = new QLabel(this);
        m_title->setObjectName(QStringLiteral("templateTitle"));
        // Plain text keeps a title that contains markup from being rendered as rich text; the same
        // holds for the preview.
        m_title->setTextFormat(Qt::PlainText);
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_preview = new QLabel(this);
        m_preview->setObjectName(QStringLiteral("templatePreview"));
        m_preview->setTextFormat(Qt::PlainText);
        m_preview->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        // A click on either text has to reach the card itself. The "more" button is not in this
        // list and keeps its own clicks.
        for (QLabel *l : { m_title, m_preview }) {
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_more = new QToolButton(this);
        m_more->setObjectName(QStringLiteral("templateMore"));
        m_more->setToolTip(QStringLiteral("更多操作"));
        m_more->setAutoRaise(true);
        m_more->setFixedSize(32, 32);
        // Opens the menu at the lower left corner of the button, in screen coordinates like the
        // position a right click passes.
        connect(m_more, &QToolButton::clicked, this,
            [this] { m_onMenu(m_more->mapToGlobal(QPoint(0, m_more->height()))); });
        // The fonts are set before relayout, because both texts are cut to width with the metrics
        // of the labels' fonts.
        TT::follow(this, [this] {
            m_title->setFont(TT::font(TT::data().titleSmall));
            TT::setTextColor(m_title, TT::color(TT::data().paint.text));
            m_preview->setFont(TT::font(TT::data().bodySmall));
            TT::setTextColor(m_preview, TT::color(TT::data().paint.text, 0.5));
            m_more->setIcon(IconUtil::icon(QStringLiteral("more_vertical"), TT::color(TT::data().paint.icon), 20));
            relayout();
            update();
        });
    }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        HarmonyRectangleBorder(16).paint(p, rect(), TT::color(TT::scheme().surface));
        if (underMouse()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(HarmonyRectangleBorder(16).path(rect()), TT::color(TT::scheme().onSurface, 0.04));
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The widget that took the press also gets the release, even outside its bounds. Letting
        // go elsewhere therefore cancels the tap.
        if (!rect().contains(e->position().toPoint())) {
            return;
        }
        if (e->button() == Qt::LeftButton) {
            m_onTap();
        } else if (e->button() == Qt::RightButton) {
            m_onMenu(e->globalPosition().toPoint());
        }
    }

private:
    void relayout()
    {
        const int pad = 14;
        // The button reaches 8 pixels into the right padding. In a card 200 wide it spans x 162 to
        // 194, and the title, 144 wide from x 14, ends at 158, 4 pixels before it.
        m_more->move(width() - pad - 32 + 8, pad - 6);
        const int titleWidth = std::max(0, width() - 2 * pad - 28);
        m_title->setText(twoLines(m_titleText, m_title->font(), titleWidth));
        // Room for two lines is kept even when the title needs one, so the geometry does not
        // depend on the text.
        m_title->setGeometry(pad, pad, titleWidth, QFontMetrics(m_title->font()).lineSpacing() * 2 + 2);
        const int previewWidth = std::max(0, width() - 2 * pad);
        const int previewHeight = QFontMetrics(m_preview->font()).lineSpacing() * 2 + 2;
        m_preview->setText(twoLines(m_previewText, m_preview->font(), previewWidth));
        // The preview is anchored to the bottom edge and its text is aligned downwards, so a
        // single line sits at the foot of the card.
        m_preview->setGeometry(pad, height() - pad - previewHeight, previewWidth, previewHeight);
    }

    // The uncut texts. The labels hold only what fits the present width, and relayout cuts again
    // from these, so a card that grows can show more.
    QString m_titleText;
    QString m_previewText;
    std::function<void()> m_onTap;
    std::function<void(const QPoint &)> m_onMenu;
    QLabel *m_title;
    QLabel *m_preview;
    QToolButton *m_more;
};
} // namespace

// A kind outside 1 to 3 falls back to 1, so the switch starts on one of its own values and the
// first query asks for a kind the switch offers.
TemplateSelectPage::TemplateSelectPage(qint64 type, QWidget *parent)
    : QWidget(parent)
    , m_type(type >= 1 && type <= 3 ? type : 1)
{
    setObjectName(QStringLiteral("TemplateSelectPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *header = new QWidget(this);
    auto *bar = new QGridLayout(header);
    bar->setContentsMargins(8, 8, 8, 0);
    m_back = new QToolButton(header);
    m_back->setObjectName(QStringLiteral("templateBack"));
    m_back->setAutoRaise(true);
    m_back->setToolTip(QStringLiteral("返回"));
    m_back->setFixedSize(36, 36);
    connect(m_back, &QToolButton::clicked, this, [this] { PageUtil::closePage(this); });
    markAsLeaveControl(m_back);
    bar->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    QLabel *title = TT::label(
        QStringLiteral("模板"), &ThemeData::titleMedium, [] { return TT::color(TT::data().paint.text); }, header);
    title->setAlignment(Qt::AlignCenter);
    // The title spans the columns of the back and close buttons, so it stays centred over them
    // whether or not the back button is visible. The caption room has a column of its own to the
    // right.
    bar->addWidget(title, 0, 0, 1, 3, Qt::AlignCenter);
    bar->addWidget(new AppBarRightCloseWidget(header), 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(new CaptionRoom(header), 0, 3);
    bar->setColumnStretch(1, 1);
    bar->setRowMinimumHeight(0, 44);
    column->addWidget(header);

    m_kinds = new MyToggleSwitch(MyToggleSwitchSize::small, int(m_type), { 1, 2, 3 },
        { QStringLiteral("待办"), QStringLiteral("小记"), QStringLiteral("笔记") },
        [this](const QVariant &v) { selectType(v.toInt()); }, this);
    m_kinds->setObjectName(QStringLiteral("templateKinds"));
    column->addWidget(m_kinds, 0, Qt::AlignHCenter);

    // The order of the pages matters, since load and showList select by index: 0 is blank, 1 is
    // the notice for an empty list and 2 is the scrolling grid.
    m_body = new QStackedWidget(this);
    m_body->addWidget(new QWidget); // before the first answer
    m_empty = TT::label(QStringLiteral("暂无模板"), &ThemeData::bodyMedium,
        [] { return TT::color(TT::scheme().onSurfaceVariant); });
    m_empty->setObjectName(QStringLiteral("templateEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_empty);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("templateGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(16, 12, 16, 16);
    m_gridLayout->setSpacing(kTemplateGap);
    m_gridLayout->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_grid);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns this property on for the widget it is given. With
    // both fills off, the background drawn in paintEvent shows between the cards.
    m_grid->setAutoFillBackground(false);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);

    TT::follow(this, [this] {
        // The same back arrow as every other page pushed on a small window.
        m_back->setIcon(RouteBackButton::arrowIcon(m_back->devicePixelRatioF()));
        update();
    });

    // Renames, deletions and downloads of templates refresh the list while the page is open.
    connect(&ChangeHub::instance(), &ChangeHub::templateChanged, this, [this] {
        ++m_refreshCounter;
        refresh();
    });
    refresh();
}

void TemplateSelectPage::paintEvent(QPaintEvent *)
{
    // Behind the cards, within the rounded corners of the page's dialog.
    QPainter p(this);
    HarmonyRectangleBorder(Responsive::isSmall(this) ? 0 : 16).paint(p, rect(), TT::color(TT::scheme().surfaceContainerLow));
}

void TemplateSelectPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Decided on each resize, because a window can become small or large while the page is open.
    // Qt applies the page's layout before this handler runs, so layoutCards reads the new width of
    // m_body.
    m_back->setVisible(Responsive::isSmall(this));
    layoutCards();
}

void TemplateSelectPage::selectType(qint64 type)
{
    // Set before the comparison so that a call from code moves the switch too. The early return
    // then spares a query when the kind is unchanged.
    m_kinds->setCurrent(int(type));
    if (type == m_type) {
        return;
    }
    // Must change before refresh, because load reads the kind as soon as it starts.
    m_type = type;
    refresh();
}

void TemplateSelectPage::refresh()
{
    // The returned task is dropped on purpose of nothing more than starting it; a QCoro coroutine
    // runs on without its task object, so load has to guard itself after its wait.
    load();
}

QCoro::Task<void> TemplateSelectPage::load()
{
    // Everything needed after the wait is kept in locals, because the page may be destroyed
    // meanwhile and its members must not be read before self is checked.
    QPointer<TemplateSelectPage> self(this);
    // Numbers this query. If the kind is switched while query 1 is running, query 2 starts, and a
    // late answer to 1 is dropped because 1 no longer equals m_querySerial.
    const qint64 serial = ++m_querySerial;
    const qint64 type = m_type;
    QList<CoreDataTemplate> list;
    try {
        list = co_await CoreDataTemplateService::instance().queryActiveByType(type);
    } catch (const std::exception &) {
        // A failed query leaves the area below the switch empty.
        if (self && serial == self->m_querySerial) {
            // templates() is emptied as well, so it does not go on reporting an earlier answer.
            // The old cards stay on the grid page, out of view, until the next showList removes
            // them.
            self->m_templates.clear();
            self->m_answered = false;
            self->m_body->setCurrentIndex(0);
        }
        co_return;
    }
    if (!self || serial != self->m_querySerial) {
        co_return;
    }
    self->m_templates = list;
    self->m_answered = true;
    self->showList();
}

void TemplateSelectPage::showList()
{
    for (QWidget *card : std::as_const(m_cards)) {
        // hide takes the card off the screen at once, while deleteLater keeps the object until
        // control returns to the event loop, so a card whose handler is still running is not freed
        // under it.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    if (m_templates.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    for (const CoreDataTemplate &record : std::as_const(m_templates)) {
        QString preview;
        try {
            preview = CoreDataTemplateService::templateContentPreview(record);
        } catch (const std::exception &) {
            // Content another device wrote that is not JSON: the card shows no preview.
        }
        QPointer<TemplateSelectPage> self(this);
        // Both callbacks carry their own copy of the record, so a menu or dialog left open still
        // works on the right template after a reload has replaced m_templates.
        auto *card = new TemplateCard(
            CoreDataTemplateService::templateTitle(record), preview,
            [self, record] {
                if (self) {
                    self->_applyTemplate(record);
                }
            },
            [self, record](const QPoint &at) {
                if (self) {
                    self->_showTemplateMenu(record, at);
                }
            },
            m_grid);
        m_cards << card;
    }
    m_body->setCurrentIndex(2);
    layoutCards();
}

void TemplateSelectPage::layoutCards()
{
    // Deleting a layout item does not delete its widget, so the cards survive and can be placed
    // again. Without this step each resize would add them to the layout once more.
    while (m_gridLayout->count() > 0) {
        delete m_gridLayout->takeAt(0);
    }
    // The 32 is the grid's left and right margin of 16 each. A body 400 wide gives (400 - 32 - 12)
    // / 2 = 178 per card and a height of 122; a very narrow body gives 0 instead of a negative
    // size.
    const int width = std::max(0, m_body->width() - 32 - kTemplateGap) / 2;
    const int height = int(width / kCardRatio);
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i]->setFixedSize(width, height);
        // Fills row by row: card 3 goes to row 1, column 1.
        m_gridLayout->addWidget(m_cards[i], i / 2, i % 2);
        // A widget added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_cards[i]->show();
    }
}

void TemplateSelectPage::_showTemplateMenu(const CoreDataTemplate &record, const QPoint &globalPos)
{
    QPointer<TemplateSelectPage> self(this);
    const QColor icon = TT::color(TT::data().paint.icon);
    // The order of the entries is tied to the callback, which takes index 0 as the title edit and
    // any other index as deletion. A further entry needs its own case there.
    DialogUtil::showSecondaryTapDialog(this, globalPos,
        { { IconUtil::icon(QStringLiteral("edit"), icon, 20), QStringLiteral("编辑标题") },
            { IconUtil::icon(QStringLiteral("delete"), TT::color(TT::scheme().error), 20), QStringLiteral("删除") } },
        [self, record](int index) {
            if (self) {
                self->_handleTemplateMenuAction(
                    index == 0 ? _TemplateMenuAction::editTitle : _TemplateMenuAction::delete_, record);
            }
        });
}

void TemplateSelectPage::_handleTemplateMenuAction(_TemplateMenuAction action, const CoreDataTemplate &record)
{
    if (action == _TemplateMenuAction::delete_) {
        _deleteTemplate(record);
    } else {
        _editTemplateTitle(record);
    }
}

// Makes an item from the template and closes the page with its id. The record is taken by value,
// since the coroutine goes on after the card's callback has returned.
QCoro::Task<void> TemplateSelectPage::_applyTemplate(CoreDataTemplate record)
{
    // A second tap while the first item is being made would make it twice.
    if (m_applying) {
        co_return;
    }
    m_applying = true;
    QPointer<TemplateSelectPage> self(this);
    // Read before the wait, so the item goes to the category that was pending at the tap even if
    // that changes meanwhile.
    const QString category = globalProviderContainer().read(inputtingCoreDataProvider).value().categoryIndexId;
    QString id;
    try {
        id = co_await CoreDataTemplateService::instance().applyTemplate(record, category);
    } catch (const std::exception &) {
        // Shown even when the page is gone by now; only resetting the flag needs the page, and
        // doing so lets the user tap again.
        ToastUtil::showError(QStringLiteral("应用模板失败，请重试"));
        if (self) {
            self->m_applying = false;
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    self->m_applying = false;
    // No id: the list refused the new item (a read-only shared list) and its warning has been
    // shown. Nothing was made, so the page stays and the entry keeps what was typed.
    if (id.isEmpty()) {
        co_return;
    }
    // Passes the record's own kind, not m_type, because the switch may have been moved during the
    // wait.
    PageUtil::closePage(self, QVariant::fromValue(TemplateApplyResult { id, record.type }));
}

void TemplateSelectPage::_editTemplateTitle(const CoreDataTemplate &record)
{
    QPointer<TemplateSelectPage> self(this);
    TextFieldDialogOptions options;
    options.hint = QStringLiteral("请输入模板标题");
    // The same function supplies the card's title, so the field opens with the text the user saw
    // there.
    options.initText = CoreDataTemplateService::templateTitle(record);
    options.limit = 250;
    options.allowEmpty = true;
    DialogUtil::showTextFieldDialog(
        this,
        [self, record](const QString &text) {
            if (self) {
                self->rename(record, text);
            }
        },
        QStringLiteral("编辑模板标题"), options);
}

// Both arguments are copies, as the dialog's callback returns while the service is still working.
// The page is not touched after the wait, so the coroutine needs no QPointer and can finish after
// the page has closed.
QCoro::Task<void> TemplateSelectPage::rename(CoreDataTemplate record, QString title)
{
    bool stands = false;
    try {
        QCoro::Task<bool> renaming = CoreDataTemplateService::instance().renameTemplateTitle(record, title);
        stands = co_await renaming;
    } catch (const std::exception &) {
        ToastUtil::showError(QStringLiteral("更新模板标题失败，请重试"));
        co_return;
    }
    if (!stands) {
        // Deleted meanwhile (another device, or here elsewhere): nothing of the rename is kept.
        DeletedRecordNotice::show(QStringLiteral("template"));
        co_return;
    }
    ToastUtil::showSuccess(QStringLiteral("已更新模板标题"));
}

// Asks before deleting. Only OK leads to remove, and only while the page still exists; cancelling
// is given no action here.
void TemplateSelectPage::_deleteTemplate(const CoreDataTemplate &record)
{
    QPointer<TemplateSelectPage> self(this);
    SimpleDialogOptions options;
    options.okText = QStringLiteral("删除");
    options.cancelText = QStringLiteral("取消");
    options.isDangerous = true;
    options.onOk = [self, record] {
        if (self) {
            self->remove(record);
        }
    };
    DialogUtil::showSimpleDialog(
        this, QStringLiteral("删除后，该模板会从当前账号中移除。"), QStringLiteral("删除模板"), options);
}

// Like rename, it uses nothing of the page after the wait. The card stays in view until a template
// change signal reloads the list.
QCoro::Task<void> TemplateSelectPage::remove(CoreDataTemplate record)
{
    try {
        co_await CoreDataTemplateService::instance().deleteTemplate(record);
    } catch (const std::exception &) {
        ToastUtil::showError(QStringLiteral("删除模板失败，请重试"));
        co_return;
    }
    ToastUtil::showSuccess(QStringLiteral("已删除模板"));
}

} // namespace tarnwick
