#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

class MySwitch;

// "清单设置": every list setting as a row showing its current value; each choice is saved when
// it is made, through the list settings' setters.
class TodoSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit TodoSettingPage(QWidget *parent = nullptr);

    // The labels the rows show for stored values (any other number shows its fallback's label).
    static QString orderTypeLabel(qint64 value);
    static QString quadrantOrderTypeLabel(qint64 value);
    static QString noteOrderTypeLabel(qint64 value);
    static QString timeDisplayModeLabel(qint64 mode);
    static QString importantLevelsLabel(const QList<qint64> &levels);

    // The value a row shows, by the row's label.
    QString valueOf(const QString &rowLabel) const;
    // Taps a row as the user would.
    void tapRow(const QString &rowLabel);

    // What the custom urgent-days dialog does with its text: a positive integer is saved.
    static void applyCustomUrgentDays(const QString &text);

private:
    void follow();
    void addSection(const QString &title);
    void addRow(const QString &label, bool withSwitch);

    struct Row
    {
        QLabel *value = nullptr;
        MySwitch *toggle = nullptr;
    };
    QWidget *m_column;
    QMap<QString, Row> m_rows;
};

} // namespace tarnwick
