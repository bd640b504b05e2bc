/*
 * Switches a list area between a loading page, the list, an error page and an empty page. The
 * first two live as long as the stack, while error and empty pages are built anew each time they
 * are shown.
 */
#include "ui/lists/MemoNoteStateStack.h"

#include "ui/toolkit/EmptyWidget.h"
#include "ui/toolkit/LoadingWidget.h"
#include "ui/toolkit/MyErrorWidget.h"

#include <QVBoxLayout>

namespace tarnwick {

// addWidget makes the stack the parent of the list too. The loading page goes in first, so it is
// the one shown at the start.
MemoNoteStateStack::MemoNoteStateStack(QWidget *list, QWidget *parent)
    : QStackedWidget(parent)
    , m_loading(new LoadingWidget(0, 24))
    , m_list(list)
{
    addWidget(m_loading);
    addWidget(m_list);
}

void MemoNoteStateStack::replace(QPointer<QWidget> &slot, QWidget *widget)
{
    if (slot) {
        // removeWidget only takes the page out of the stack, so it has to be deleted separately;
        // deleteLater waits for the event loop, in case the page is still handling an event.
        removeWidget(slot);
        slot->deleteLater();
    }
    slot = widget;
    addWidget(widget);
    setCurrentWidget(widget);
}

void MemoNoteStateStack::showLoading() { setCurrentWidget(m_loading); }

// An error wins even when there is a value. True leaves the current page as it is, so the caller
// has to choose the list or the empty page next.
bool MemoNoteStateStack::showWaiting(const QString &error, bool hasValue)
{
    if (!error.isEmpty()) {
        showError(error);
        return false;
    }
    if (!hasValue) {
        showLoading();
        return false;
    }
    return true;
}

void MemoNoteStateStack::showError(const QString &errorText) { replace(m_error, new MyErrorWidget(errorText)); }

void MemoNoteStateStack::showEmpty(const QString &title, QWidget *header)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (header) {
        // The page becomes the header's parent and takes it along when it is replaced, so each
        // call needs a new header.
        layout->addWidget(header);
    }
    auto *empty = new EmptyWidget(title);
    empty->setObjectName(QStringLiteral("emptyView"));
    layout->addWidget(empty, 1);
    replace(m_empty, page);
}

void MemoNoteStateStack::showList() { setCurrentWidget(m_list); }

QString MemoNoteStateStack::state() const
{
    if (currentWidget() == m_loading) {
        return QStringLiteral("loading");
    }
    if (currentWidget() == m_list) {
        return QStringLiteral("list");
    }
    return currentWidget() == m_error ? QStringLiteral("error") : QStringLiteral("empty");
}

} // namespace tarnwick
