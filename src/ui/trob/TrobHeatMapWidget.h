#pragma once

#include "core/trob/TrobHeatMap.h"

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace tarnwick {

class HeatmapWidget;
class MemoNoteListView;
class MyAnimatedVisibility;
class ShownOneColumn;

// The board's card of completed key tasks: a title with the legend from "少" to "多", the grid of
// the last weeks (as many as fit the card's width), and below it the chosen day's card with the
// number of key tasks completed that day and, unfolded, their rows (read for that day alone).
class TrobHeatMapWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TrobHeatMapWidget(QWidget *parent = nullptr);
    ~TrobHeatMapWidget() override;

    TrobHeatMapStream &stream() const { return *m_stream; }
    HeatmapWidget *grid() const { return m_grid; }
    // The chosen day ("yyyy-MM-dd"), empty when none.
    QString selectedDay() const;
    // Chooses a day as a tap on its cell does.
    void selectDay(const QString &dateKey);
    // Whether the day card shows, and whether its rows are unfolded.
    bool dayCardShown() const;
    bool dayListOpen() const { return m_open; }
    void toggleDayList();
    QLabel *dayTitle() const { return m_dayTitle; }
    QLabel *dayCount() const { return m_dayCount; }
    MemoNoteListView *dayList() const { return m_dayList; }
    // "empty", "error" or "grid" (tests).
    QString state() const;

    // The six colour steps: onSurface at 10 %, then the primary at 30, 40, 60, 80 and 100 %.
    static QList<QColor> colorSteps();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followGrid();
    void followDay();
    void followDayList();
    void reportWidth();

    std::unique_ptr<TrobHeatMapStream> m_stream;
    std::unique_ptr<TrobHeatDayStream> m_dayStream;
    SelectedHeatItemUnitNotifier m_selected;
    QWidget *m_gridCard;
    ShownOneColumn *m_states;
    QWidget *m_empty;
    QLabel *m_error;
    HeatmapWidget *m_grid;
    MyAnimatedVisibility *m_dayCard;
    QLabel *m_dayTitle;
    QLabel *m_dayCount;
    QToolButton *m_toggle;
    QVariantAnimation *m_turn;
    MyAnimatedVisibility *m_dayListBox;
    MemoNoteListView *m_dayList;
    bool m_open = false;
    bool m_widthQueued = false;
};

} // namespace tarnwick
