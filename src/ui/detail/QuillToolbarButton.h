#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace tarnwick {

// One round toolbar button: a glyph (a short text drawn as the icon, or a filled circle for a
// colour swatch), a tooltip and an active mark. Active: the circle is filled with the primary
// colour at 15% and the glyph drawn in the primary colour; otherwise the glyph is drawn in the
// text colour at 70%. A swatch always draws its own colour and, when active, a ring of 2 in the
// primary colour. It never takes the keyboard focus from the editor.
class QuillToolbarButton : public QAbstractButton
{
    Q_OBJECT
public:
    QuillToolbarButton(const QString &glyph, const QString &tooltip, std::function<void()> action,
        QWidget *parent = nullptr);
    // A colour swatch.
    QuillToolbarButton(const QColor &swatch, const QString &tooltip, std::function<void()> action,
        QWidget *parent = nullptr);

    // How the button learns whether it is active; asked again by refreshActive().
    void setActiveRule(std::function<bool()> rule) { m_rule = std::move(rule); refreshActive(); }
    void refreshActive();
    bool isActive() const { return m_active; }
    const QString &glyph() const { return m_glyph; }

    QSize sizeHint() const override { return QSize(36, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_glyph;
    std::optional<QColor> m_swatch;
    std::function<bool()> m_rule;
    bool m_active = false;
    bool m_hover = false;
};

// The five group buttons and the fixed ones (undo, redo, close) look and behave the same.
using QuillGroupButton = QuillToolbarButton;
using QuillFixedButton = QuillToolbarButton;

} // namespace tarnwick
