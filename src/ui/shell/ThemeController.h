#pragma once

#include "core/shell/ThemeInfo.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>

namespace tarnwick {

// Turns the theme information and the global settings into the look of the whole application:
// the palette, the application style sheet, the font family and the text scale. Views read the
// current theme here and repaint on `changed`.
class ThemeController : public QObject
{
    Q_OBJECT
public:
    // The three font families the settings offer, as the application names them (index 3
    // repeats index 0), and the installed families they are drawn with.
    static QString fontFamilyName(qint64 index);
    static void installFontSubstitutions();
    // 0.8 .. 1.3 for the indices 0..5; an index outside the table is unscaled.
    static double textScaleFactor(qint64 index);
    // The mode resolved against the system's brightness.
    static bool isDarkFor(ThemeMode mode, bool systemDark);

    static ThemeController &instance();

    // Starts following the theme and the settings of the global provider container (by the root
    // view); called again after the container was replaced (tests), it follows the new one.
    void attach();
    const ThemeData &current() const { return m_current; }
    double textScale() const { return m_textScale; }
    QString fontFamily() const { return m_fontFamily; }
    // A font of a text style, scaled by the user's text size.
    QFont font(const TextStyle &style) const;
    static QColor color(Argb argb) { return QColor::fromRgba(argb); }

    static QPalette paletteFor(const ColorScheme &scheme, const PaintColors &paint);
    static QString styleSheetFor(const ThemeData &theme);

Q_SIGNALS:
    void changed();

private:
    ThemeController() = default;
    void apply();

    ThemeData m_current = ThemeInfoNotifier::buildLightTheme(ThemeInfo{});
    double m_textScale = 1.0;
    QString m_fontFamily;
    bool m_attached = false;
    QPointer<QObject> m_followedTheme;
    bool m_systemDark = false;
    std::optional<std::pair<ThemeInfo, bool>> m_builtFor;
    bool m_appliedOnce = false;
};

} // namespace tarnwick
