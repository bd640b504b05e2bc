/*
 * Shows and edits one memo: title, body, images and an information bar. A change of the current
 * item makes followCurrent point the watch at the new id, and the watch's changed signal leads to
 * render, which fills the widgets. In the other direction the two fields report typing to
 * titleEdited and bodyEdited, which cut text that is too long and pass it to the followers.
 * m_shownId names the memo whose text is in the fields, and while it is empty edits and image
 * requests are ignored.
 */
#include "ui/detail/MemoDetailPage.h"

#include "ui/detail/TodoHistoryListView.h"

#include "core/base/LogUtil.h"
#include "core/base/ProviderContainer.h"
#include "core/detail/DetailState.h"
#include "core/detail/DetailTextLimits.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/DetailBottomWidgets.h"
#include "ui/detail/DetailFieldFollower.h"
#include "ui/detail/DetailImageActions.h"
#include "ui/detail/DetailItemWatch.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/detail/DetailPageFrame.h"
#include "ui/detail/DetailSheets.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/PageWindowButtons.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;
} // namespace

MemoDetailPage::MemoDetailPage(QWidget *parent)
    : QWidget(parent)
    , m_watch(new DetailItemWatch(this))
    , m_frame(new DetailPageFrame(this, QStringLiteral("点击小记查看详情")))
    , m_title(new DetailTitleEdit(QStringLiteral("添加小记标题（选填）")))
    , m_body(new DetailTitleEdit(QStringLiteral("请输入内容"), nullptr, false))
    , m_titleFollower(new DetailFieldFollower(DetailFieldFollower::plainText(m_title, &Todo::title), this))
    , m_bodyFollower(new DetailFieldFollower(DetailFieldFollower::plainText(m_body, &Todo::content), this))
    , m_strip(new DetailImageStrip([this] { addSubImages(); }))
    , m_info(new DescBottomBarWidget)
{
    setObjectName(QStringLiteral("MemoDetailPage"));
    QVBoxLayout *column = m_frame->column();
    QHBoxLayout *line = m_frame->addAppBar();
    auto *images = DetailPageFrame::barButton(QStringLiteral("▨"), QStringLiteral("添加图片"));
    connect(images, &QAbstractButton::clicked, this, &MemoDetailPage::addSubImages);
    auto *more = DetailPageFrame::barButton(QStringLiteral("⋯"), QStringLiteral("更多设置"));
    more->setObjectName(QStringLiteral("more_settings"));
    connect(more, &QAbstractButton::clicked, this, [this] {
        // While no memo is loaded there is nothing to open the sheet for, so the click does
        // nothing.
        if (m_item) {
            DetailSheets::PageActions actions;
            // Only this action is filled in; the other members of PageActions stay empty
            // functions.
            actions.addImages = [this] { addSubImages(); };
            DetailSheets::showMemoMoreSheet(this, *m_item, actions);
        }
    });
    auto *history = DetailPageFrame::barButton(QStringLiteral("◷"), QStringLiteral("历史记录"));
    history->setObjectName(QStringLiteral("change_history"));
    connect(history, &QAbstractButton::clicked, this, [this] {
        if (m_item) {
            TodoHistoryListView::showSheet(this, m_item->todo);
        }
    });
    line->addWidget(images);
    line->addWidget(history);
    line->addWidget(more);
    m_frame->finishAppBar(line);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body take the width of the scroll area, which makes the fields wrap. They grow with
    // their text and have no scroll bars, so the scrolling for both happens here.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 8, 16, 8);
    m_title->setObjectName(QStringLiteral("memo_title"));
    m_title->setFont(TT::font(TT::data().titleLarge));
    m_body->setObjectName(QStringLiteral("memo_body"));
    m_body->setFont(TT::font(TT::data().bodyLarge));
    bodyColumn->addWidget(m_title);
    bodyColumn->addWidget(new Divider(body));
    bodyColumn->addWidget(m_body);
    // Takes up the spare height, so that short fields stay together at the top.
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(m_strip);
    column->addWidget(m_info);

    connect(m_title, &DetailTitleEdit::edited, this, &MemoDetailPage::titleEdited);
    connect(m_body, &DetailTitleEdit::edited, this, &MemoDetailPage::bodyEdited);
    // Connected before the first followCurrent below, so that a change reported during that call
    // already reaches render.
    connect(m_watch, &DetailItemWatch::changed, this, &MemoDetailPage::render);
    auto &c = globalProviderContainer();
    connect(&c.read(currentTodoIndexIdProvider), &NotifierBase::changed, this, &MemoDetailPage::followCurrent);
    followCurrent();
}

void MemoDetailPage::followCurrent()
{
    // Runs once from the constructor for the item that is current by then, and later on each
    // change of the provider.
    m_watch->watch(DetailNavigation::currentId());
}

void MemoDetailPage::render()
{
    // A false result with m_item still set keeps m_shownId, so the next render treats the memo as
    // already shown.
    if (!m_frame->present(*m_watch, m_item)) {
        // Closed, or the memo is gone: showing it again loads it afresh, so that text the write
        // check refused is not shown again.
        if (!m_item) {
            m_shownId.clear();
        }
        return;
    }
    const Todo &memo = m_item->todo;
    // Only a memo not yet in the fields has its text set here. Later deliveries of the same memo
    // go to the followers instead, since setting the text on each of them would throw the caret
    // back to the start while the user types.
    if (memo.todoIndexId != m_shownId) {
        m_shownId = memo.todoIndexId;
        m_titleFollower->load(memo);
        m_bodyFollower->load(memo);
        // Setting the text emits no edited signal, so loading a memo is not taken for typing.
        // Caret 0 opens a long text at its beginning.
        m_title->setTextKeepingCaret(memo.title, 0);
        m_body->setTextKeepingCaret(memo.content, 0);
    } else {
        m_titleFollower->delivered(memo);
        m_bodyFollower->delivered(memo);
    }
    // The strip and the bar take the item on either path, so they also follow later changes to the
    // memo on show.
    m_strip->setItem(*m_item);
    m_info->setItem(*m_item);
}

void MemoDetailPage::titleEdited(const QString &text)
{
    // Without a shown memo the text belongs to no item and must not reach the follower.
    if (m_shownId.isEmpty()) {
        return;
    }
    QString title = text;
    if (text.size() > DetailTextLimits::kTitleMaxLength) {
        title = DetailTextLimits::cut(text, DetailTextLimits::kTitleMaxLength);
        // This call stays silent, so the handler is not entered a second time and the shortened
        // title reaches the follower once, below. The caret goes to the end of the cut text.
        m_title->setTextKeepingCaret(title, -1);
        ToastUtil::showError(QStringLiteral("标题不能超过250个字符"));
    }
    m_titleFollower->edited(title);
}

void MemoDetailPage::bodyEdited(const QString &text)
{
    if (m_shownId.isEmpty()) {
        return;
    }
    QString body = text;
    // Works as for the title, with the memo's own limit: the field is corrected first, so that it
    // shows the same text the follower gets.
    if (text.size() > DetailTextLimits::kMemoContentMaxLength) {
        body = DetailTextLimits::cut(text, DetailTextLimits::kMemoContentMaxLength);
        m_body->setTextKeepingCaret(body, -1);
        ToastUtil::showError(QStringLiteral("内容不能超过10000个字符"));
    }
    m_bodyFollower->edited(body);
}

void MemoDetailPage::addSubImages()
{
    // Both the bar button and the sheet's action come through here, so one check covers them when
    // no memo is shown.
    if (m_shownId.isEmpty()) {
        return;
    }
    DetailImageActions::addSubImages(this, m_shownId);
}

} // namespace tarnwick
