/*
 * Shows the memo stream as day sections. The constructor nests the list in the state stack,
 * connects the stream's change signal to follow() and runs it once. follow() lets the stack settle
 * loading and error first, then turns the day groups into sections and picks the list or the empty
 * view.
 */
#include "ui/lists/MemoPage.h"

#include "core/calendar/MyTimeUtil.h"
#include "core/lists/StatusLists.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/lists/MemoNoteStateStack.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

namespace {} // namespace

MemoPage::MemoPage(QWidget *parent)
    : QWidget(parent)
    , m_list(new MemoNoteListView(MemoNoteRowDelegate::Options {}))
    , m_states(new MemoNoteStateStack(m_list))
{
    setObjectName(QStringLiteral("MemoPage"));
    setAutoFillBackground(true);
    m_list->setObjectName(QStringLiteral("Memo_MyReorderableListView"));
    m_list->setFooter(MemoNoteListView::makeFooter(m_list));
    // Memos keep the order of their days; move requests change nothing.
    m_list->setOnReorder([](int, int) {});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);
    applyInsets();
    connect(&globalProviderContainer().read(memoListStreamProvider), &StreamStateBase::changed, this, &MemoPage::follow);
    // The signal tells only of later changes, so a stream that already holds a value is shown by
    // this first call.
    follow();
}

QString MemoPage::groupKey(QDate day)
{
    return QStringLiteral("memo_") + day.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString MemoPage::groupTitle(QDate day)
{
    return MyTimeUtil::coreDataTaskStartTime2Str(
        { .day = day.day(), .hour = -1, .minute = -1, .month = day.month(), .year = day.year() });
}

void MemoPage::follow()
{
    const DayGroupedListStream &stream = globalProviderContainer().read(memoListStreamProvider);
    // Past this return the stream has a value, which the loop below dereferences; while waiting,
    // the model keeps its former sections.
    if (!m_states->showWaiting(stream.error(), stream.value().has_value())) {
        return;
    }
    QList<MemoNoteSectionModel::Section> sections;
    for (const DayGroup &day : *stream.value()) {
        // Days without memos give no section, so a stream holding only such days ends in the empty
        // view, because the check below counts sections.
        if (!day.todos.isEmpty()) {
            sections.append({ groupKey(day.day), groupTitle(day.day), CoreDataType::memo, day.todos });
        }
    }
    m_list->sectionModel()->setSections(std::move(sections));
    if (m_list->sectionModel()->sections().isEmpty()) {
        m_states->showEmpty(QStringLiteral("空空如也"));
    } else {
        m_states->showList();
    }
}

void MemoPage::applyInsets()
{
    const int inset = Responsive::isOutsideScreen(this) ? 8 : 16;
    m_list->setPadding(QMargins(inset, 0, inset, inset));
}

void MemoPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyInsets();
}

} // namespace tarnwick
