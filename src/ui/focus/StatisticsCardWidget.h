#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tarnwick {

// A card of the statistics page: a rounded box (radius 16) in the theme's card colour, 8 logical
// pixels above and below, 16 inside, holding one column.
class StatisticsCardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsCardWidget(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
};

} // namespace tarnwick
