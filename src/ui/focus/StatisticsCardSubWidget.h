#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

// One figure of a card: the label small and muted, 6 logical pixels under it the value large and
// bold in the theme's secondary colour, then, only when there is one, 4 logical pixels and the
// hint small and faint. Texts are plain text (hints come from the server).
class StatisticsCardSubWidget : public QWidget
{
    Q_OBJECT
public:
    StatisticsCardSubWidget(
        const QString &label, const QString &value, const QString &hint, QWidget *parent = nullptr);
    QString value() const;
    QString hint() const;

private:
    QLabel *m_value;
    QLabel *m_hint = nullptr;
};

} // namespace tarnwick
