#pragma once

#include <QAbstractButton>

#include <functional>

namespace tarnwick {

class SmallIconButton;

// One row of the time settings card: icon, title and the value at the right. Active, the row is
// in the primary colour and ends in a close button that runs the clear action; inactive, the
// value is faint and a right arrow ends the row. A tap anywhere else runs the tap action.
class TimeSettingItemWidget : public QAbstractButton
{
    Q_OBJECT
public:
    TimeSettingItemWidget(const QString &iconName, const QString &title, std::function<void()> onTap,
        std::function<void()> onClear, double radiusTop, double radiusBottom, QWidget *parent = nullptr);

    void setValue(const QString &value, bool active);
    QString value() const { return m_valueText; }
    bool isActive() const { return m_active; }
    void setRadii(double top, double bottom);
    SmallIconButton *clearButton() const { return m_clear; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    QString m_iconName;
    QString m_titleText;
    double m_radiusTop;
    double m_radiusBottom;
    SmallIconButton *m_clear;
    QString m_valueText;
    bool m_active = false;
};

} // namespace tarnwick
