#pragma once

#include "ui/lists/QuadrantPageView.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace tarnwick {

class ProxyDropableReorderableListView;
class TaskItemDelegate;
class TaskRowsModel;
class TaskRowInput;

// The fixed facts of one quadrant: number, title, motto and colour.
struct QuadrantInfo
{
    int number = 1;
    QString title;
    QString motto;
    static QuadrantInfo of(int quadrant);
    static QColor colorOf(int quadrant);
};

// Presets the pending entry so that the new task lands in `quadrant` and opens the entry panel.
void openEntryForQuadrant(QWidget *context, int quadrant);

// One quadrant card: the header (number, title, "+") and the quadrant's compact task rows, or
// its motto while it is empty.
class QuadrantWidget : public QWidget
{
    Q_OBJECT
public:
    QuadrantWidget(int quadrant, bool compact, QWidget *parent = nullptr);
    int quadrant() const { return m_quadrant; }
    TaskRowsModel *model() const { return m_model; }
    ProxyDropableReorderableListView *list() const { return m_list; }
    // 0 loading, 1 error, 2 motto, 3 rows.
    int page() const;
    // The header row, which opens the quadrant's page.
    QWidget *header() const { return m_header; }
    // The header's actions.
    void openQuadrantPage();
    void addTask();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshState();

    int m_quadrant;
    bool m_compact;
    QWidget *m_header;
    TaskRowsModel *m_model;
    TaskItemDelegate *m_delegate;
    TaskRowInput *m_input;
    QStackedLayout *m_stack;
    ProxyDropableReorderableListView *m_list;
    QWidget *m_errorPage;
};

// The four quadrants of the task tab: a 2 × 2 grid of cards under the path header, or on a
// compact window four pages swiped sideways.
class TaskFourQuadrantsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TaskFourQuadrantsWidget(QWidget *parent = nullptr);
    QuadrantWidget *card(int quadrant) const;
    // The compact window's page view; none in the grid.
    QuadrantPageView *pageView() const { return m_pageView; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    QVBoxLayout *m_layout;
    QPointer<QWidget> m_body;
    QList<QPointer<QuadrantWidget>> m_cards;
    QPointer<QuadrantPageView> m_pageView;
    bool m_compact = false;
    // The quadrant shown by the compact page view, kept while the view is built again.
    int m_compactPage = 0;
};

} // namespace tarnwick
