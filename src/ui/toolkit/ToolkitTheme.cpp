/*
 * Gives views the current colours, fonts and style sheets, read from the theme controller or from
 * a theme set for tests. Styling goes through follow(), which applies it at once and again on the
 * controller's change signal, so the callbacks read data() afresh instead of keeping values.
 */
#include "ui/toolkit/ToolkitTheme.h"

#include "ui/shell/ThemeController.h"

#include <QLineEdit>

namespace tarnwick {

namespace {
std::optional<ThemeData> &themeForTests()
{
    static std::optional<ThemeData> theme;
    return theme;
}
} // namespace

const ThemeData &ToolkitTheme::data()
{
    // With a test theme set, the reference points into that store, so it must not be kept across
    // setDataForTests().
    const std::optional<ThemeData> &forTests = themeForTests();
    return forTests ? *forTests : ThemeController::instance().current();
}

void ToolkitTheme::setDataForTests(std::optional<ThemeData> theme)
{
    // Stored before the signal goes out, because the followers read data() when they run.
    themeForTests() = std::move(theme);
    Q_EMIT ThemeController::instance().changed();
}

QColor ToolkitTheme::color(Argb argb, double opacity)
{
    QColor c = QColor::fromRgba(argb);
    // The opacity multiplies the alpha already in `argb`: an alpha of 0.5 at opacity 0.5 gives
    // 0.25.
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
    return c;
}

QColor ToolkitTheme::inkFor(const QColor &color)
{
    // The primary colour is made opaque before the comparison, so only an opaque `color` with the
    // same red, green and blue matches; the primary at half alpha comes back unchanged.
    return color.rgba() == (scheme().primary | 0xFF000000u) ? ToolkitTheme::color(data().paint.accentText)
                                                            : color;
}

QFont ToolkitTheme::font(const TextStyle &style)
{
    return ThemeController::instance().font(style);
}

void ToolkitTheme::follow(QObject *owner, std::function<void()> apply)
{
    // Called before the move below, which leaves `apply` unusable. With `owner` as the context
    // object the connection ends when it is destroyed, so callbacks may capture the owner's raw
    // pointer.
    apply();
    QObject::connect(&ThemeController::instance(), &ThemeController::changed, owner, std::move(apply));
}

void ToolkitTheme::setTextColor(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    // A label inside a button (list rows) draws with its parent's foreground role, ButtonText.
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

QFont ToolkitTheme::font(const TextStyle &style, int weight)
{
    TextStyle s = style;
    s.weight = weight;
    return font(s);
}

QLabel *ToolkitTheme::label(
    const QString &text, const TextStyle ThemeData::*style, ColorRole color, QWidget *parent, int weight)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    follow(l, [l, style, color, weight] {
        // `style` is a pointer to a member, so each run reads that text style from the theme of
        // the moment.
        l->setFont(weight > 0 ? font(data().*style, weight) : font(data().*style));
        setTextColor(l, color());
    });
    return l;
}

void ToolkitTheme::styleFieldInBox(QLineEdit *field)
{
    follow(field, [field] {
        field->setFont(font(data().bodyMedium));
        QPalette p = field->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Text, color(scheme().onSurface));
        p.setColor(QPalette::PlaceholderText, color(data().paint.hint));
        field->setPalette(p);
        // The application style sheet would give the field a box of its own inside the rounded one.
        field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                 .arg(color(scheme().onSurface).name(QColor::HexArgb)));
    });
}

QString ToolkitTheme::switchHalfStyleSheet(
    bool first, int radius, const QColor &outline, const std::optional<QColor> &fill, const QColor &text)
{
    const QString side = first ? QStringLiteral("left") : QStringLiteral("right");
    // The first arg() call fills %1 to %4 in one pass and leaves %5 for the radius. For the first
    // half with radius 8 the corners become "border-top-left-radius: 8px;
    // border-bottom-left-radius: 8px".
    return QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3; padding: 4px 16px; "
                          "border-top-%4-radius: %5px; border-bottom-%4-radius: %5px; }")
        .arg(outline.name(QColor::HexArgb), fill ? fill->name(QColor::HexArgb) : QStringLiteral("transparent"),
            text.name(QColor::HexArgb), side)
        .arg(radius);
}

} // namespace tarnwick
