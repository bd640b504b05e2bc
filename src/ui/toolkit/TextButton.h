#pragma once

#include "core/shell/ThemeInfo.h"

#include <QAbstractButton>

#include <functional>

namespace tarnwick {

// A flat button that is only its label: the OK and Cancel of dialogs and sheets, list rows.
// Label colour and text style are read from the theme on every paint; hover and press tint the
// background with the label colour.
class TextButton : public QAbstractButton
{
    Q_OBJECT
public:
    using Color = std::function<QColor()>;
    TextButton(
        const QString &text, Color color, const TextStyle ThemeData::*style, QWidget *parent = nullptr);

    void setColor(Color color);
    // Space around the label, and how the label sits in a wider button.
    void setPadding(const QMargins &padding);
    void setAlignment(Qt::Alignment alignment);
    // Rounded press highlight (0 for a square one across the full row).
    void setRadius(double radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The width the button takes for `text` as its label.
    int widthFor(const QString &text) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont currentFont() const;

    Color m_color;
    const TextStyle ThemeData::*m_style;
    QMargins m_padding { 12, 8, 12, 8 };
    Qt::Alignment m_alignment = Qt::AlignCenter;
    double m_radius = 8;
    bool m_hover = false;
};

// A one-pixel line in the theme's divider colour.
class Divider : public QWidget
{
    Q_OBJECT
public:
    explicit Divider(QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    // The dividers' colour in the tone that reads as de-emphasised text (3:1) on the surface of
    // dialogs and sheets: the "取消" rows under their lists. The lines' own tone is far too pale
    // for text.
    static QColor textInk();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarnwick

namespace tarnwick {

// A full-width row that reacts to a press as a whole (list rows of dialogs and sheets); its
// content is whatever the layout set on it holds.
class RowButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RowButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarnwick
