#pragma once

#include "core/trob/TrobBoard.h"

#include <QAbstractButton>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QLabel;

namespace tarnwick {

class HeightTransition;

class MemoNoteListView;
class ShownOneColumn;

// One tab of the board's tab row: the period's word, "·" and the number of its key tasks (the
// error's text when its list failed), filled with the primary colour while chosen.
class TrobCenterTab : public QAbstractButton
{
    Q_OBJECT
public:
    TrobCenterTab(qint64 tab, QWidget *parent = nullptr);
    qint64 tab() const { return m_tab; }
    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_tab;
    bool m_chosen = false;
};

// The tab row of the periods shown in the settings and the overdue tab, each with its count,
// and the list of the chosen tab below it (kept on screen even when that tab is hidden in the
// settings). All seven lists are watched at once, so every count stays current.
class TrobCenterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TrobCenterWidget(QWidget *parent = nullptr);
    ~TrobCenterWidget() override;

    TrobCenterTab *tabButton(qint64 tab) const;
    const TrobListStream &list(qint64 tab) const { return *m_lists.at(tab); }
    MemoNoteListView *listView() const { return m_list; }
    // "loading", "error", "empty" or "list" (tests).
    QString state() const;
    QLabel *emptyLabel() const { return m_emptyText; }
    QLabel *weekLabel() const { return m_week; }
    // The list area's change of height and fade between states and tabs.
    HeightTransition *stateTransition() const { return m_stateTransition; }
    QWidget *stateColumn() const;

private:
    void followTabs();
    void followList();
    void showState(qint64 tab, QWidget *view);

    std::map<qint64, std::unique_ptr<TrobListStream>> m_lists;
    std::map<qint64, TrobCenterTab *> m_tabs;
    QLabel *m_week;
    ShownOneColumn *m_states;
    QWidget *m_loading;
    QLabel *m_error;
    QWidget *m_empty;
    QLabel *m_emptyText;
    MemoNoteListView *m_list;
    // The rows' card around the list.
    QWidget *m_listCard;
    HeightTransition *m_stateTransition;
    // The tab and view last shown: a change of either animates.
    std::optional<std::pair<qint64, QWidget *>> m_shown;
};

} // namespace tarnwick
