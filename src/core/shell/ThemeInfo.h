#pragma once

#include "core/base/Notifier.h"
#include "core/base/ProviderContainer.h"
#include "core/shell/ColorScheme.h"
#include "core/shell/ExtraColors.h"
#include "core/shell/PaintColors.h"

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

namespace tarnwick {

// One colour theme.
struct ThemeEntity
{
    QString name;
    Argb color;
    QString description;

    // The fourteen colour themes, in order.
    static const std::array<ThemeEntity, 14> &all();
};

enum class ThemeMode { system = 0, light = 1, dark = 2 };

// The user's colour theme (0..13) and mode (0 follow the system, 1 light, 2 dark).
struct ThemeInfo
{
    int themeModeInt = 0;
    int themeEntityInt = 0;

    ThemeMode themeMode() const { return static_cast<ThemeMode>(themeModeInt); }
    ThemeInfo copyWith(std::optional<int> themeEntity = {}, std::optional<int> themeMode = {}) const
    {
        return ThemeInfo { themeMode.value_or(themeModeInt), themeEntity.value_or(themeEntityInt) };
    }
    bool operator==(const ThemeInfo &) const = default;
};

// A font size and weight of one text style, in logical pixels (before the user's text scale).
struct TextStyle
{
    double size;
    int weight;
    double letterSpacing = 0;
    double height = 0; // line height as a factor; 0 = the font's own
};

// Everything a theme gives the views: the scheme, the fixed palettes and the text styles.
struct ThemeData
{
    ColorScheme scheme;
    // What text and icons on the scheme's surfaces are painted with.
    PaintColors paint;
    ExtraColors extraColors;
    ToastColors toastColors;
    TextStyle displayLarge { 56, 300 }, displayMedium { 48, 300 }, displaySmall { 38, 300 };
    TextStyle headlineLarge { 30, 700 }, headlineMedium { 24, 700 }, headlineSmall { 20, 700 };
    TextStyle titleLarge { 18, 500 }, titleMedium { 16, 500 }, titleSmall { 14, 500 };
    TextStyle bodyLarge { 16, 400 }, bodyMedium { 14, 400, 0.3, 1.5 }, bodySmall { 12, 400 };
    TextStyle labelLarge { 12, 500 }, labelMedium { 10, 500 }, labelSmall { 8, 500 };

    bool dark() const { return scheme.dark; }
    // The section titles of the settings pages.
    TextStyle settingPageTitleTextStyle() const { return { titleSmall.size, 700 }; }
};

class ThemeInfoNotifier : public Notifier<ThemeInfo>
{
public:
    static inline const QString kModeKey = QStringLiteral("dark_mode");
    static inline const QString kIndexKey = QStringLiteral("color_theme_index");
    static inline const QString kColorKey = QStringLiteral("color_theme_color");

    ThemeInfoNotifier()
        : Notifier<ThemeInfo>(ThemeInfo { getThemeModeIndex(), getThemeIndex() })
    {
    }

    static int getThemeIndex();
    static int getThemeModeIndex();
    QCoro::Task<void> setThemeIndex(int index);
    QCoro::Task<void> setThemeMode(int mode);

    static ThemeData buildLightTheme(const ThemeInfo &info) { return buildThemeData(info, false); }
    static ThemeData buildDarkTheme(const ThemeInfo &info) { return buildThemeData(info, true); }
    static ThemeData buildThemeData(const ThemeInfo &info, bool dark);
};

inline const Provider<ThemeInfoNotifier> themeInfoProvider { [](ProviderContainer &) {
    return std::make_unique<ThemeInfoNotifier>();
} };

// "ff" and the red, green and blue components as two lower-case hex digits each.
QString toHexString(Argb color);

} // namespace tarnwick
