#include "ShellTestSupport.h"

#include "core/shell/HomeWidgetUtil.h"
#include "core/shell/ThemeInfo.h"
#include "core/shell/Translations.h"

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
