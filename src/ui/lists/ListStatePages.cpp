/*
 * Picks the one page a list's stack shows, rebuilding the error view when there is an error to
 * show.
 */
#include "ui/lists/ListStatePages.h"

#include "ui/toolkit/MyErrorWidget.h"

#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace tarnwick {

ListPage showListState(QStackedLayout *stack, QWidget *errorPage, int pictureSize, bool loading,
    const QString &error, bool empty)
{
    ListPage page = ListPage::rows;
    // The order of the tests is the priority: loading hides an error, and an error hides
    // emptiness, so loading with an error text gives page 0.
    if (loading) {
        page = ListPage::loading;
    } else if (!error.isEmpty()) {
        page = ListPage::error;
        QLayout *layout = errorPage->layout();
        if (!layout) {
            layout = new QVBoxLayout(errorPage);
        }
        // takeAt hands over the layout item but not its widget's deletion, so both are deleted
        // here.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        layout->addWidget(new MyErrorWidget(error, 0, pictureSize));
    } else if (empty) {
        page = ListPage::empty;
    }
    stack->setCurrentIndex(static_cast<int>(page));
    return page;
}

} // namespace tarnwick
