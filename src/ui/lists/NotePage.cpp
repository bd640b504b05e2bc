/*
 * Shows the note stream as a single section and rebuilds its header and spacing when the selection
 * or the window class changes. Stream changes run follow(); a change of selection or of m_compact
 * runs applyLayout() first and then follow(), since the list and the empty view carry separate
 * headers. Move requests go the other way: onReorder() plans them against the stream's rows and
 * reorder() hands the result to the task operations.
 */
#include "ui/lists/NotePage.h"

#include "core/base/LogUtil.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/lists/NoteReorderRule.h"
#include "core/lists/StatusLists.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/lists/ListFilterHeader.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/lists/MemoNoteStateStack.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// The rows come by value because the coroutine goes on after onReorder() has returned. Nobody
// awaits its task, so exceptions are caught here and turned into a log line and a toast.
QCoro::Task<void> reorder(QList<TodoWithCategory> rows, int gap, int index)
{
    try {
        // A refusal has been shown by the task services; the live list shows the stored order.
        co_await globalProviderContainer().read(coreDataOperationsProvider).reorder(std::move(rows), gap, index);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("笔记排序失败: ") + QString::fromUtf8(e.what()));
        ToastUtil::showError(QStringLiteral("排序失败"));
    }
}

} // namespace

NotePage::NotePage(QWidget *parent)
    : QWidget(parent)
    , m_list(new MemoNoteListView(MemoNoteRowDelegate::Options { .showCategory = true, .separateNoteCards = true }))
    , m_states(new MemoNoteStateStack(m_list))
{
    setObjectName(QStringLiteral("NotePage"));
    setAutoFillBackground(true);
    m_list->setObjectName(QStringLiteral("Note_MyReorderableListView"));
    m_list->setFooter(MemoNoteListView::makeFooter(m_list));
    m_list->setOnReorder([this](int from, int to) { onReorder(from, to); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);
    // Set before applyLayout(), which reads it for the padding, the card gap and the header.
    // resizeEvent() acts only when the class differs from this value.
    m_compact = Responsive::isOutsideScreen(this);
    applyLayout();
    connect(&globalProviderContainer().read(noteListStreamProvider), &StreamStateBase::changed, this, &NotePage::follow);
    connect(&globalProviderContainer().read(currentShowWhatProvider), &NotifierBase::changed, this, [this] {
        applyLayout();
        follow();
    });
    follow();
}

bool NotePage::showsHeader() const
{
    return !m_compact
        && globalProviderContainer().read(currentShowWhatProvider).value() != TaskPageShowWhat::assignedToMe;
}

// Each call builds a new widget without a parent, or gives null when no header is due. The list
// and the empty view need one each, as a widget can sit in only one place.
QWidget *NotePage::makeHeader() const
{
    if (!showsHeader()) {
        return nullptr;
    }
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, m_compact ? 4 : 8, 0, 0);
    // The time kind has no chips here: the note tab shows the category path for it.
    layout->addWidget(
        ListFilterHeader::build(globalProviderContainer().read(currentShowWhatProvider).value(), false, box));
    return box;
}

void NotePage::applyLayout()
{
    const int inset = m_compact ? 8 : 16;
    m_list->setPadding(QMargins(inset, 0, inset, inset));
    // The options are replaced as a whole, so the two flags from the constructor are repeated;
    // leaving one out would reset it. The gap between cards follows the side inset: 8 when
    // compact, 16 otherwise.
    m_list->rowDelegate()->setOptions(
        MemoNoteRowDelegate::Options { .showCategory = true, .separateNoteCards = true, .cardGap = inset });
    if (QWidget *old = m_list->header()) {
        // Deferred deletion keeps the old header alive until control is back in the event loop, so
        // a handler still running inside it can finish.
        old->deleteLater();
    }
    m_list->setHeader(makeHeader());
}

void NotePage::follow()
{
    const NoteListStream &stream = globalProviderContainer().read(noteListStreamProvider);
    if (!m_states->showWaiting(stream.error(), stream.value().has_value())) {
        return;
    }
    // The one section is set even when there are no notes, so emptiness is asked of the stream
    // below and not of the section count.
    m_list->sectionModel()->setSections({ { QString(), QString(), CoreDataType::note, *stream.value() } });
    if (stream.value()->isEmpty()) {
        m_states->showEmpty(QStringLiteral("此分类下无笔记"), makeHeader());
    } else {
        m_states->showList();
    }
}

void NotePage::onReorder(int from, int to)
{
    const NoteListStream &stream = globalProviderContainer().read(noteListStreamProvider);
    if (!stream.value()) {
        return;
    }
    const NoteListSortMode mode = noteListSortModeFromValue(globalProviderContainer().read(todoSettingProvider).value().noteOrderType);
    // Both positions are read as places in the stream's rows, which are the rows of the list's
    // single section. A plan that is neither a refusal nor a move falls through both branches and
    // changes nothing.
    const NoteReorderRule::Plan plan = NoteReorderRule::plan(*stream.value(), from, to, mode);
    if (const auto *refused = std::get_if<NoteReorderRule::Refused>(&plan)) {
        ToastUtil::showWarning(refused->warning);
    } else if (const auto *move = std::get_if<NoteReorderRule::Move>(&plan)) {
        reorder(move->rows, move->gap, move->index);
    }
}

void NotePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool compact = Responsive::isOutsideScreen(this);
    // Only crossing the compact limit rebuilds anything; other resizes keep the header. follow()
    // is needed as well, because an empty view on show still has the header made for the former
    // class.
    if (compact != m_compact) {
        m_compact = compact;
        applyLayout();
        follow();
    }
}

} // namespace tarnwick
