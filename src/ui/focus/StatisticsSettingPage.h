#pragma once

#include "core/focus/StatisticsSettingPageState.h"
#include "ui/toolkit/DialogUtil.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace tarnwick {

class MyToggleSwitch;
class StatisticsBarChart;
class StatisticsCardWidget;
class StatisticsPieChart;
class StatisticsRankedList;

// The focus statistics of the signed-in user, all computed by the server: all-time figures, one
// chosen day, the distribution of focus time over tasks, categories or tags in a chosen range,
// the last week's average per hour, and the focus time per day of a chosen month and per month
// of a chosen year. Every move of a period fetches the whole statistics again; the cards show the
// new labels over the previous figures until the reply of the latest fetch arrives, and a reply
// of an earlier fetch is dropped. Signed out, a prompt to sign in takes the body's place.
class StatisticsSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsSettingPage(QWidget *parent = nullptr);
    ~StatisticsSettingPage() override;

    const StatisticsSettingPageState &state() const { return m_state; }

    // Fetches the statistics of the chosen periods.
    QCoro::Task<void> getData();
    // The period controls: each updates the state and the labels, then fetches.
    void moveFocusTime(int step);
    void moveMonthFocusTime(int step);
    void moveYearFocusTime(int step);
    void pickDay(const QDate &day);
    void pickRange(const std::optional<DateRangeSelection> &selection);
    void pickMonth(const QDate &firstDay);
    void pickYear(const QDate &firstDay);
    void setDistributeType(int type);

    // The charts as drawn now (for tests and screenshots).
    StatisticsPieChart *pieChart() const { return m_pie; }
    StatisticsRankedList *rankedList() const { return m_ranked; }
    StatisticsBarChart *hourChart() const { return m_hourChart; }
    StatisticsBarChart *monthChart() const { return m_monthChart; }
    StatisticsBarChart *yearChart() const { return m_yearChart; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTitleBar();
    QWidget *buildSignedOut();
    QWidget *buildBody();
    StatisticsCardWidget *card(const QString &objectName, QLabel **title, QHBoxLayout **titleRow);
    void fetch();
    // Shows the state: labels always, the cards once a reply is there.
    void refresh();
    // Places the cards in one, two or three columns by the window's width class.
    void placeCards();
    double windowWidth() const;

    StatisticsSettingPageState m_state;
    bool m_firstShown = false;
    int m_columns = 0;
    QWidget *m_bar = nullptr;
    QWidget *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_cardsBox = nullptr;
    QHBoxLayout *m_columnsRow = nullptr;
    QList<StatisticsCardWidget *> m_cards;
    QLabel *m_dayTitle = nullptr;
    QLabel *m_rangeTitle = nullptr;
    QLabel *m_monthTitle = nullptr;
    QLabel *m_yearTitle = nullptr;
    QWidget *m_totalFigures = nullptr;
    QWidget *m_dayFigures = nullptr;
    MyToggleSwitch *m_type = nullptr;
    StatisticsPieChart *m_pie = nullptr;
    StatisticsRankedList *m_ranked = nullptr;
    StatisticsBarChart *m_hourChart = nullptr;
    StatisticsBarChart *m_monthChart = nullptr;
    StatisticsBarChart *m_yearChart = nullptr;
};

} // namespace tarnwick
