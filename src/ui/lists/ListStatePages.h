#pragma once

#include <QString>

class QStackedLayout;
class QWidget;

namespace tarnwick {

// The pages of a list view's stack, in this order.
enum class ListPage { loading = 0, error = 1, empty = 2, rows = 3 };

// Shows on `stack` the page of the list's state; the error page `errorPage` shows the toolkit's
// error view with `error`, replacing the one it showed before.
ListPage showListState(QStackedLayout *stack, QWidget *errorPage, int pictureSize, bool loading,
    const QString &error, bool empty);

} // namespace tarnwick
