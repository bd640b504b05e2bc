#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace tarnwick {

// A bundled single-colour SVG drawn at a fixed size in a colour of the theme: `tint` paints the
// whole shape in the colour; `multiply` multiplies the drawn colours by it.
class SvgPicture : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { tint, multiply };
    SvgPicture(const QString &resource, int size, std::function<QColor()> color, Mode mode = Mode::tint,
        QWidget *parent = nullptr);
    static QImage render(
        const QString &resource, const QSize &size, const QColor &color, Mode mode, qreal dpr = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resource;
    std::function<QColor()> m_color;
    Mode m_mode;
};

} // namespace tarnwick
