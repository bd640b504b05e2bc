#pragma once

#include "core/shell/ThemeInfo.h"

#include <QColor>
#include <QFont>
#include <QLabel>

#include <functional>
#include <optional>

class QLineEdit;

namespace tarnwick {

// The current theme as the toolkit's views read it: colours of the scheme's roles, the named
// text styles, and a way to follow theme changes. Views paint from here on every paint, so a
// change of theme or mode repaints them correctly without rebuilding.
class ToolkitTheme
{
public:
    static const ThemeData &data();
    static const ColorScheme &scheme() { return data().scheme; }
    static const ExtraColors &extra() { return data().extraColors; }
    // A colour of the scheme at an opacity (0..1).
    static QColor color(Argb argb, double opacity = 1.0);
    // What text or an icon drawn in `color` is painted with: the theme colour itself (which
    // categories and tags without a colour of their own take) becomes the accent text tone, which
    // reads on the surface; any other colour is the user's choice and stays.
    static QColor inkFor(const QColor &color);
    static QFont font(const TextStyle &style);
    // Runs `apply` now and again after every theme change, while `owner` lives.
    static void follow(QObject *owner, std::function<void()> apply);

    // A label that shows its text as plain text (never rich text: the text may come from a
    // server), in a text style and a colour that follows the theme.
    using ColorRole = std::function<QColor()>;
    // `weight` replaces the style's weight when above 0. Long texts wrap.
    static QLabel *label(const QString &text, const TextStyle ThemeData::*style, ColorRole color,
        QWidget *parent = nullptr, int weight = 0);
    // A font of a text style with another weight.
    static QFont font(const TextStyle &style, int weight);
    // Sets a widget's text colours (window text and text) to `color`.
    static void setTextColor(QWidget *widget, const QColor &color);
    // A text field drawn without a box of its own, for a field inside a rounded surface: body
    // text, readable hint, transparent background, following the theme.
    static void styleFieldInBox(QLineEdit *field);
    // The style sheet of one half of a two-button switch: outlined, filled with `fill` when it is
    // the chosen one (else transparent), its outer corners rounded by `radius` pixels.
    static QString switchHalfStyleSheet(
        bool first, int radius, const QColor &outline, const std::optional<QColor> &fill, const QColor &text);

    // Tests: the toolkit's views paint with `theme` (the application's again after nullopt), and
    // the views following the theme are told.
    static void setDataForTests(std::optional<ThemeData> theme);
};

} // namespace tarnwick
