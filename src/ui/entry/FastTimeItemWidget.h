#pragma once

#include <QAbstractButton>

#include <functional>

namespace tarnwick {

// One quick choice of the time settings: a 32-point picture with a small text at its bottom, the
// label under it.
class FastTimeItemWidget : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Picture { calendar, night, sun };

    FastTimeItemWidget(Picture picture, const QString &smallText, const QString &label, std::function<void()> onTap,
        QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override { return QSize(56, 60); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
    QString m_smallText;
    QString m_label;
};

} // namespace tarnwick
