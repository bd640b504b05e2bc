#pragma once

#include <QDate>
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace tarnwick {

class DatePickerController;
class FocusHistoryListModel;
class FocusHistoryNotifier;
class MonthCalendarWidget;
class MyAnimatedVisibility;
class SidePageTitleBar;

// The focus history of one day: a month calendar to choose the day, the day's total, its records
// with a delete button each, and an add button for a record of that day by hand. Signed out, a
// sign-in placeholder instead. A route of its own on narrow windows; the focus page's left panel
// on wider ones (`embedded`: no back arrow, no close control).
class FocusHistoryPage : public QWidget
{
    Q_OBJECT
public:
    enum class Body { signIn, loading, records, empty };

    explicit FocusHistoryPage(bool embedded = false, QWidget *parent = nullptr);
    ~FocusHistoryPage() override;

    // What the page shows now (tests and screenshots read them).
    Body body() const;
    QString titleText() const;
    QString totalText() const;
    QString errorText() const;
    bool todayButtonShown() const;
    FocusHistoryListModel *model() const { return m_model; }
    MonthCalendarWidget *calendar() const { return m_calendar; }
    QListView *list() const { return m_list; }

    // The title bar's buttons and a record's delete button, as the user presses them.
    void pressToday();
    void pressRefresh();
    void pressAdd();
    void pressDelete(const QString &tomatoIndexId);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    // The title's icon shows on wide or landscape windows.
    void followWindow();
    void pickDay(const QDate &day);

    FocusHistoryNotifier &m_notifier;
    bool m_embedded;
    SidePageTitleBar *m_bar = nullptr;
    QLabel *m_titleIcon = nullptr;
    MyAnimatedVisibility *m_today = nullptr;
    QToolButton *m_todayButton = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_add = nullptr;
    QStackedWidget *m_stack = nullptr;
    DatePickerController *m_controller = nullptr;
    MonthCalendarWidget *m_calendar = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_total = nullptr;
    QStackedWidget *m_listArea = nullptr;
    QListView *m_list = nullptr;
    FocusHistoryListModel *m_model = nullptr;
    QDate m_calendarDay;
};

} // namespace tarnwick
