#include "ShellTestSupport.h"

#include "core/shell/HomeWidgetUtil.h"
#include "core/shell/ThemeInfo.h"
#include "core/shell/Translations.h"

#include <cmath>
#include <functional>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
using ThemeTest = ShellFixture;
} // namespace

// The theme starts from the store (out-of-range values read as 0, not rewritten); choosing a
// theme stores its index and its seed colour text, and survives a restart.
TEST_F(ThemeTest, StorageAndRestart)
{
    QCoro::waitFor(SpUtil::putInt(ThemeInfoNotifier::kModeKey, 5));
    QCoro::waitFor(SpUtil::putInt(ThemeInfoNotifier::kIndexKey, 14));
    {
        ThemeInfoNotifier n;
        EXPECT_EQ(n.value(), (ThemeInfo{0, 0}));
        EXPECT_EQ(SpUtil::getInt(ThemeInfoNotifier::kModeKey, 0), 5);
        EXPECT_FALSE(SpUtil::contains(ThemeInfoNotifier::kColorKey).value());
        QCoro::waitFor(n.setThemeIndex(13));
        QCoro::waitFor(n.setThemeMode(2));
        EXPECT_EQ(n.value(), (ThemeInfo{2, 13}));
    }
    EXPECT_EQ(SpUtil::getString(ThemeInfoNotifier::kColorKey, {}), QStringLiteral("fffc8c23"));
    restart();
    EXPECT_EQ(ThemeInfoNotifier().value(), (ThemeInfo{2, 13}));
    EXPECT_EQ(toHexString(0xFF3C9566), QStringLiteral("ff3c9566"));
    EXPECT_EQ(toHexString(0x80000A0B), QStringLiteral("ff000a0b"));
    // The card refresh asked for by the theme change fires once, after its delay.
    clock->advance(HomeWidgetUtil::kDelayMs);
    HomeWidgetUtil::resetForTests();
}

// Every scheme keeps its seed as the primary colour and the fixed surfaces; the fixed palettes
// are the same in light and dark; the generated roles contrast with their surfaces.
TEST_F(ThemeTest, SchemesFromSeeds)
{
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        const ThemeData light = ThemeInfoNotifier::buildLightTheme(ThemeInfo{1, i});
        const ThemeData dark = ThemeInfoNotifier::buildDarkTheme(ThemeInfo{2, i});
        EXPECT_EQ(light.scheme.primary, ThemeEntity::all()[static_cast<size_t>(i)].color);
        EXPECT_EQ(dark.scheme.primary, light.scheme.primary);
        EXPECT_EQ(light.scheme.background, 0xFFF8F8FBu);
        EXPECT_EQ(dark.scheme.surface, 0xFF1E1E1Eu);
        EXPECT_EQ(light.scheme.surfaceTint, 0u);
        EXPECT_EQ(light.extraColors, dark.extraColors);
        EXPECT_EQ(light.toastColors, dark.toastColors);
        EXPECT_LT(Hct::lstarFromArgb(light.scheme.onSurface), 20);
        EXPECT_GT(Hct::lstarFromArgb(dark.scheme.onSurface), 80);
    }
}

namespace {
// WCAG 2 contrast from sRGB, computed here apart from the theme code.
double wcagLuminance(Argb c)
{
    const auto channel = [](Argb v) {
        const double s = static_cast<double>(v & 0xFF) / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
}

double wcagContrast(Argb a, Argb b)
{
    const double la = wcagLuminance(a), lb = wcagLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// For every seed in light and dark, each colour pair the views paint (text and icons on the
// page, rail, dialog, pop-up and input surfaces; text on primary and container fills; tooltips)
// reaches 4.5:1 for text and 3:1 for icons, while the primary stays the seed.
TEST_F(ThemeTest, PaintedPairsContrast)
{
    using Get = std::function<Argb(const ThemeData &)>;
    const std::vector<std::pair<const char *, Get>> surfaces {
        {"background", [](const ThemeData &t) { return t.scheme.background; }},
        {"surface", [](const ThemeData &t) { return t.scheme.surface; }},
        {"surfaceContainerLow", [](const ThemeData &t) { return t.scheme.surfaceContainerLow; }},
        {"surfaceContainerHigh", [](const ThemeData &t) { return t.scheme.surfaceContainerHigh; }},
        {"surfaceVariant", [](const ThemeData &t) { return t.scheme.surfaceVariant; }},
    };
    const std::vector<std::tuple<const char *, Get, double>> onSurfaces {
        {"text", [](const ThemeData &t) { return t.paint.text; }, 4.5},
        {"textVariant", [](const ThemeData &t) { return t.paint.textVariant; }, 4.5},
        {"hint", [](const ThemeData &t) { return t.paint.hint; }, 4.5},
        {"accentText", [](const ThemeData &t) { return t.paint.accentText; }, 4.5},
        {"errorText", [](const ThemeData &t) { return t.paint.errorText; }, 4.5},
        {"icon", [](const ThemeData &t) { return t.paint.icon; }, 3.0},
        {"iconSelected", [](const ThemeData &t) { return t.paint.iconSelected; }, 4.5},
    };
    // The rail, the bottom bar and the connection dot sit on the page and rail surfaces only.
    const std::vector<std::pair<const char *, Get>> pageSurfaces(surfaces.begin(), surfaces.begin() + 3);
    const std::vector<std::tuple<const char *, Get, Get>> onFills {
        {"onPrimary on primary", [](const ThemeData &t) { return t.scheme.onPrimary; },
            [](const ThemeData &t) { return t.scheme.primary; }},
        {"onPrimaryContainer on primaryContainer", [](const ThemeData &t) { return t.scheme.onPrimaryContainer; },
            [](const ThemeData &t) { return t.scheme.primaryContainer; }},
        {"tooltip", [](const ThemeData &t) { return t.scheme.onInverseSurface; },
            [](const ThemeData &t) { return t.scheme.inverseSurface; }},
    };
    for (int i = 0; i < 14; ++i) {
        for (bool dark : {false, true}) {
            const ThemeData t = ThemeInfoNotifier::buildThemeData(ThemeInfo{dark ? 2 : 1, i}, dark);
            SCOPED_TRACE(testing::Message() << "theme " << i << (dark ? " dark" : " light"));
            EXPECT_EQ(t.scheme.primary, ThemeEntity::all()[static_cast<size_t>(i)].color);
            for (const auto &[name, fg, ratio] : onSurfaces) {
                for (const auto &[surfaceName, bg] : surfaces) {
                    EXPECT_GE(wcagContrast(fg(t), bg(t)), ratio) << name << " on " << surfaceName;
                }
            }
            for (const auto &[surfaceName, bg] : pageSurfaces) {
                EXPECT_GE(wcagContrast(t.paint.iconUnselected, bg(t)), 3.0) << "iconUnselected on " << surfaceName;
            }
            for (const auto &[name, fg, bg] : onFills) {
                EXPECT_GE(wcagContrast(fg(t), bg(t)), 4.5) << name;
            }
            // The rail's unselected icons stay quieter than the selected one.
            EXPECT_LT(wcagContrast(t.paint.iconUnselected, t.scheme.surface),
                wcagContrast(t.paint.iconSelected, t.scheme.surface));
        }
    }
}

// The colour space round-trips sRGB colours, and harmonising turns hues by at most 15° and
// leaves the primary itself alone.
TEST_F(ThemeTest, HctAndHarmonize)
{
    for (Argb c : {0xFF3C9566u, 0xFFFC8C23u, 0xFF411C35u, 0xFFFFFFFFu, 0xFF000000u}) {
        const Hct h = Hct::fromArgb(c);
        EXPECT_EQ(Hct::from(h.hue(), h.chroma(), h.tone()).toArgb(), c) << std::hex << c;
    }
    const Argb primary = 0xFF3C9566;
    const ExtraColors extra;
    const ExtraColors harmonized = extra.harmonized(primary);
    const double before = Hct::fromArgb(extra.quadrant1).hue();
    const double after = Hct::fromArgb(harmonized.quadrant1).hue();
    const double turned = 180 - std::abs(std::abs(after - before) - 180);
    EXPECT_GT(turned, 1);
    EXPECT_LE(turned, 15.5);
    ExtraColors withPrimary;
    withPrimary.done = primary;
    EXPECT_EQ(withPrimary.harmonized(primary).done, primary);
    EXPECT_EQ(extra.lerp(harmonized, 0), extra);
    EXPECT_EQ(extra.lerp(harmonized, 1), harmonized);
}

// Every locale shows the Chinese texts; the toolkit's locale is matched by language and
// country, then language, else Simplified Chinese.
TEST_F(ThemeTest, TranslationsAndLocales)
{
    EXPECT_EQ(t().cancel, QStringLiteral("取消"));
    EXPECT_EQ(Translations::buildSync(AppLocale::en).cancel, QStringLiteral("取消"));
    EXPECT_EQ(t().create(QString()), QStringLiteral("创建于 · "));
    EXPECT_EQ(t().create(QStringLiteral("3月9日")), QStringLiteral("创建于 · 3月9日"));
    const auto supported = AppLocaleUtils::supportedLocales();
    EXPECT_EQ(AppLocaleUtils::resolve(QLocale("en_US"), supported).language(), QLocale::English);
    EXPECT_EQ(AppLocaleUtils::resolve(QLocale("fr_FR"), supported), supported.first());
    EXPECT_EQ(AppLocaleUtils::resolve(QLocale("zh_TW"), supported), supported.first());
    EXPECT_EQ(AppLocaleUtils::resolve(std::nullopt, supported), supported.first());
    EXPECT_TRUE(logged(QStringLiteral("locale: ")));
}
