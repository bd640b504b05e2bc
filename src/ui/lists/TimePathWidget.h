#pragma once

#include <QScrollArea>
#include <QWidget>

namespace tarnwick {

// One chip of the time filter ("今天" … "无日期"): outlined while its key is the current day
// range; a tap selects the time filter with this day range.
class TimePathItem : public QWidget
{
    Q_OBJECT
public:
    explicit TimePathItem(QString key, QWidget *parent = nullptr);
    static QString labelOf(const QString &key);
    const QString &key() const { return m_key; }
    bool isCurrent() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_key;
};

// The time chips of the task list header in one horizontally scrolling row.
class TimePathWidget : public QScrollArea
{
    Q_OBJECT
public:
    explicit TimePathWidget(QWidget *parent = nullptr);
    QList<TimePathItem *> items() const { return m_items; }

private:
    QList<TimePathItem *> m_items;
};

} // namespace tarnwick
