#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

namespace tarnwick {

// Round toggles for the days of a repeat rule, spread over rows of `perRow`: the weekdays
// (Sunday first, values 7, 1 … 6) or the days of the month (1 … 31 and 32 = the last day). A tap
// removes a selected value or appends another one; the whole list is reported.
class RepeatDaySelectWidget : public QWidget
{
    Q_OBJECT
public:
    // The label of the last day of the month (value 32).
    static inline const QString kLastDayLabel = QStringLiteral("🔚");

    static RepeatDaySelectWidget *weeks(QList<qint64> selected, std::function<void(const QList<qint64> &)> onChanged,
        QWidget *parent = nullptr);
    static RepeatDaySelectWidget *months(QList<qint64> selected, std::function<void(const QList<qint64> &)> onChanged,
        QWidget *parent = nullptr);

    const QList<qint64> &selected() const { return m_selected; }
    // Where the toggle of `value` is drawn.
    QRectF circleRect(qint64 value) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    RepeatDaySelectWidget(QList<qint64> values, QStringList labels, int perRow, QList<qint64> selected,
        std::function<void(const QList<qint64> &)> onChanged, QWidget *parent);
    double cell() const;
    static void paintLastDayMark(QPainter &p, const QRectF &circle);

    QList<qint64> m_values;
    QStringList m_labels;
    int m_perRow;
    QList<qint64> m_selected;
    std::function<void(const QList<qint64> &)> m_onChanged;
};

} // namespace tarnwick
