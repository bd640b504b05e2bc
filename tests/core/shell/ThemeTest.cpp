#include "ShellTestSupport.h"

#include "core/shell/HomeWidgetUtil.h"
#include "core/shell/ReadableColors.h"
#include "core/shell/ThemeInfo.h"
#include "core/shell/Translations.h"

#include "common/PixelContrast.h"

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
        { "text", [](const ThemeData &t) { return t.paint.text; }, 4.5 },
        { "textVariant", [](const ThemeData &t) { return t.paint.textVariant; }, 4.5 },
        { "hint", [](const ThemeData &t) { return t.paint.hint; }, 4.5 },
        { "accentText", [](const ThemeData &t) { return t.paint.accentText; }, 4.5 },
        { "errorText", [](const ThemeData &t) { return t.paint.errorText; }, 4.5 },
        { "diffOldText", [](const ThemeData &t) { return t.paint.diffOldText; }, 4.5 },
        { "diffNewText", [](const ThemeData &t) { return t.paint.diffNewText; }, 4.5 },
        { "icon", [](const ThemeData &t) { return t.paint.icon; }, 3.0 },
        { "iconSelected", [](const ThemeData &t) { return t.paint.iconSelected; }, 4.5 },
    };
    // The rail, the bottom bar and the connection dot sit on the page and rail surfaces only.
    const std::vector<std::pair<const char *, Get>> pageSurfaces(surfaces.begin(), surfaces.begin() + 3);
    const std::vector<std::tuple<const char *, Get, Get>> onFills {
        {"onPrimary on primary", [](const ThemeData &t) { return t.scheme.onPrimary; },
            [](const ThemeData &t) { return t.scheme.primary; }},
        {"onPrimaryContainer on primaryContainer", [](const ThemeData &t) { return t.scheme.onPrimaryContainer; },
            [](const ThemeData &t) { return t.scheme.primaryContainer; }},
        {"tooltip", [](const ThemeData &t) { return ReadableColors::of(t.scheme).onToolTip; },
            [](const ThemeData &t) { return ReadableColors::of(t.scheme).toolTip; }},
        {"immersive digits on black", [](const ThemeData &t) { return ReadableColors::of(t.scheme).accentOnBlack; },
            [](const ThemeData &) { return 0xFF000000u; }},
        {"today's day on its mark", [](const ThemeData &t) { return ReadableColors::of(t.scheme).onToday; },
            [](const ThemeData &t) { return ReadableColors::of(t.scheme).today; }},
        {"休 on its badge", [](const ThemeData &) { return 0xFFFFFFFFu; },
            [](const ThemeData &t) { return ReadableColors::of(t.scheme).restBadge; }},
        {"班 on its badge", [](const ThemeData &) { return 0xFFFFFFFFu; },
            [](const ThemeData &t) { return ReadableColors::of(t.scheme).workBadge; }},
    };
    // Hovered and selected rows are tinted with the theme colour; secondary lines still read there.
    const std::vector<std::pair<const char *, Get>> rowSurfaces {
        {"hovered row", [](const ThemeData &t) { return ExtraColors::lerpColor(t.scheme.surface, t.scheme.primary, 0.05); }},
        {"selected row", [](const ThemeData &t) { return ExtraColors::lerpColor(t.scheme.surface, t.scheme.primary, 0.10); }},
    };
    for (int i = 0; i < 14; ++i) {
        for (bool dark : {false, true}) {
            const ThemeData t = ThemeInfoNotifier::buildThemeData(ThemeInfo{dark ? 2 : 1, i}, dark);
            SCOPED_TRACE(testing::Message() << "theme " << i << (dark ? " dark" : " light"));
            EXPECT_EQ(t.scheme.primary, ThemeEntity::all()[static_cast<size_t>(i)].color);
            for (const auto &[name, fg, ratio] : onSurfaces) {
                for (const auto &[surfaceName, bg] : surfaces) {
                    EXPECT_GE(contrastRatio(fg(t), bg(t)), ratio) << name << " on " << surfaceName;
                }
            }
            for (const auto &[surfaceName, bg] : pageSurfaces) {
                EXPECT_GE(contrastRatio(t.paint.iconUnselected, bg(t)), 3.0)
                    << "iconUnselected on " << surfaceName;
            }
            for (const auto &[name, fg, bg] : onFills) {
                EXPECT_GE(contrastRatio(fg(t), bg(t)), 4.5) << name;
            }
            for (const auto &[surfaceName, bg] : rowSurfaces) {
                EXPECT_GE(contrastRatio(t.paint.hint, bg(t)), 4.5) << "hint on " << surfaceName;
            }
            // No tooltip flashes a light block over a dark window.
            if (dark) {
                EXPECT_LT(Hct::lstarFromArgb(ReadableColors::of(t.scheme).toolTip), 50) << "tooltip box";
            }
            // Today's mark is told apart from the selected day's seed fill at a glance.
            EXPECT_GE(contrastRatio(ReadableColors::of(t.scheme).today, t.scheme.primary), 2.0) << "today beside the selection";
            // The rail's unselected icons stay quieter than the selected one.
            EXPECT_LT(contrastRatio(t.paint.iconUnselected, t.scheme.surface),
                contrastRatio(t.paint.iconSelected, t.scheme.surface));
        }
    }
}

// A faded ink keeps its look where it reads and is brought back only as far as the floor asks; an
// ink that cannot reach the floor (a user's pale colour) is left as it is.
TEST_F(ThemeTest, FadedInkStaysAboveItsFloor)
{
    struct Case
    {
        const char *what;
        Argb ink, background;
        double opacity, floor;
    };
    const Case cases[] {
        { "finished title, light", 0xFF1B1B1Fu, 0xFFFFFFFFu, 0.3, 4.5 },
        { "finished date line, light", 0xFF1B1B1Fu, 0xFFFFFFFFu, 0.09, 3.0 },
        { "finished title, dark", 0xFFE4E2E6u, 0xFF1E1E1Eu, 0.3, 4.5 },
        { "faded white on a green tile", 0xFFFFFFFFu, 0xFF3C9566u, 0.3, 3.0 },
        { "already readable at full strength", 0xFF000000u, 0xFFFFFFFFu, 1.0, 4.5 },
        { "half-opaque ink, half faded", 0x80000000u, 0xFFFFFFFFu, 0.5, 3.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Argb out = ReadableColors::fadedOver(c.ink, c.opacity, c.background, c.floor);
        EXPECT_EQ(out >> 24, 0xFFu) << "opaque";
        EXPECT_GE(contrastRatio(out, c.background), c.floor - 0.01);
        // No stronger than needed: the plain blend where it reads, else within a step of the floor.
        const Argb blend = ExtraColors::lerpColor(c.background, c.ink | 0xFF000000u, c.opacity * ((c.ink >> 24) / 255.0));
        if (contrastRatio(blend, c.background) >= c.floor) {
            EXPECT_EQ(out, blend);
        } else {
            EXPECT_LT(contrastRatio(out, c.background), c.floor * 1.2 + 0.2);
        }
    }
    // A pale ink that reads less than the floor even at full strength stays the user's colour,
    // at full strength, never paler.
    EXPECT_EQ(ReadableColors::fadedOver(0xFFFFEB3Bu, 0.3, 0xFFFFFFFFu, 3.0), 0xFFFFEB3Bu);
}

namespace {
// `top` laid over `under` at `alpha`, as a painter blends a translucent colour.
Argb blendOver(Argb under, Argb top, double alpha)
{
    Argb out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (under >> shift) & 0xFF, b = (top >> shift) & 0xFF;
        out |= static_cast<Argb>(std::lround(a + (b - a) * alpha)) << shift;
    }
    return out;
}
} // namespace

// Text and icons in the theme colour are tones of the seed that reach 4.5:1 (text) and 3:1
// (icons) on every surface they are painted on, tinted ones included, for every seed in light and
// dark; the seed itself stays the primary, for fills.
TEST_F(ThemeTest, AccentTextAndIconsContrastWithTheirSurfaces)
{
    // A surface as the views paint it under text or an icon of colour `ink`.
    using Surface = std::function<Argb(const ThemeData &, Argb ink)>;
    const std::vector<std::pair<const char *, Surface>> surfaces {
        { "page background", [](const ThemeData &t, Argb) { return t.scheme.background; } },
        { "card, row, dialog", [](const ThemeData &t, Argb) { return t.scheme.surface; } },
        { "sheet", [](const ThemeData &t, Argb) { return t.scheme.surfaceContainerLow; } },
        { "pop-up", [](const ThemeData &t, Argb) { return t.scheme.surfaceContainer; } },
        { "raised card", [](const ThemeData &t, Argb) { return t.scheme.surfaceContainerHigh; } },
        { "input box", [](const ThemeData &t, Argb) { return t.scheme.surfaceVariant; } },
        { "hovered row",
            [](const ThemeData &t, Argb) { return blendOver(t.scheme.surface, t.scheme.primary, 0.05); } },
        { "selected row",
            [](const ThemeData &t, Argb) { return blendOver(t.scheme.surface, t.scheme.primary, 0.10); } },
        { "pressed row",
            [](const ThemeData &t, Argb) { return blendOver(t.scheme.surface, t.scheme.onSurface, 0.12); } },
        { "chip on a row",
            [](const ThemeData &t, Argb ink) { return blendOver(t.scheme.surface, ink, 0.10); } },
        { "chip on the page",
            [](const ThemeData &t, Argb ink) { return blendOver(t.scheme.background, ink, 0.10); } },
        { "chip on a selected row",
            [](const ThemeData &t, Argb ink) {
                return blendOver(blendOver(t.scheme.surface, t.scheme.primary, 0.10), ink, 0.10);
            } },
        { "active toolbar button",
            [](const ThemeData &t, Argb) { return blendOver(t.scheme.surface, t.scheme.primary, 0.15); } },
        { "pressed text button",
            [](const ThemeData &t, Argb ink) { return blendOver(t.scheme.surface, ink, 0.16); } },
        { "pressed text button in a sheet",
            [](const ThemeData &t, Argb ink) { return blendOver(t.scheme.surfaceContainerLow, ink, 0.16); } },
    };
    const std::vector<std::tuple<const char *, Argb PaintColors::*, double>> roles {
        { "accentText", &PaintColors::accentText, 4.5 },
        { "accentIcon", &PaintColors::accentIcon, 3.0 },
    };
    for (int i = 0; i < 14; ++i) {
        for (bool dark : { false, true }) {
            const ThemeData t = ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, i }, dark);
            const Argb seed = ThemeEntity::all()[static_cast<size_t>(i)].color;
            SCOPED_TRACE(testing::Message() << "theme " << i << (dark ? " dark" : " light"));
            EXPECT_EQ(t.scheme.primary, seed);
            for (const auto &[role, field, ratio] : roles) {
                const Argb ink = t.paint.*field;
                // A tone of the seed: its hue, wherever the tone leaves it a hue to speak of.
                const Hct inkHct = Hct::fromArgb(ink), seedHct = Hct::fromArgb(seed);
                if (inkHct.chroma() > 8) {
                    const double turned = 180 - std::abs(std::abs(inkHct.hue() - seedHct.hue()) - 180);
                    EXPECT_LT(turned, 8) << role;
                }
                for (const auto &[surfaceName, surface] : surfaces) {
                    EXPECT_GE(contrastRatio(ink, surface(t, ink)), ratio) << role << " on " << surfaceName;
                }
            }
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
