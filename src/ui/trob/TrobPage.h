#pragma once

#include <QWidget>

class QAbstractButton;
class QScrollArea;

namespace tarnwick {

class TrobCenterWidget;
class TrobHeatMapWidget;
class TrobTipsWidget;

// The key-task board: a title bar with the add and settings buttons, the tips card, the tabs of
// the periods with their lists, and the heat map of completed key tasks, in one scroll view.
// Each build of the page moves the stored tip on for the next run.
class TrobPage : public QWidget
{
    Q_OBJECT
public:
    explicit TrobPage(QWidget *parent = nullptr);

    // The add button's flow: the task picker, then a mark of the chosen tab's period for the
    // picked task (the first shown period on the overdue tab, which it then shows).
    static void addKeyTask(QWidget *context);

    QAbstractButton *addButton() const { return m_add; }
    QAbstractButton *settingsButton() const { return m_settings; }
    TrobTipsWidget *tips() const { return m_tips; }
    TrobCenterWidget *center() const { return m_center; }
    TrobHeatMapWidget *heatMap() const { return m_heatMap; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_bar;
    QAbstractButton *m_add;
    QAbstractButton *m_settings;
    QScrollArea *m_scroll;
    TrobTipsWidget *m_tips;
    TrobCenterWidget *m_center;
    TrobHeatMapWidget *m_heatMap;
    bool m_tipAdvanced = false;
};

} // namespace tarnwick
