#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace tarnwick {

// A large action button of the more-settings sheets: a glyph over a label, both in the
// button's colour, on a rounded rectangle of that colour at 10%.
class ComplexButtonWidget : public QAbstractButton
{
    Q_OBJECT
public:
    ComplexButtonWidget(const QString &label, const QString &glyph, std::function<void()> onTap,
        std::function<QColor()> color, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_glyph;
    std::function<QColor()> m_color;
};

} // namespace tarnwick
