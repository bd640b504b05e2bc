/*
 * Turns the theme information and the global settings into the font, palette and style sheet of
 * the application. attach does the one-time set-up, connects both notifiers to apply and calls it
 * once. apply rebuilds the scheme only when the theme or its brightness differs, covers the
 * windows for the cross-fade, installs the new look and emits changed last. Until attach has run,
 * the current theme is the default light one and follows no setting.
 */
#include "ui/shell/ThemeController.h"

#include "ui/shell/ThemeCrossFade.h"

#include "core/me/GlobalSetting.h"
#include "core/shell/ReadableColors.h"

#include <QApplication>
#include <QMenu>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyleFactory>

namespace tarnwick {

namespace {
// The corner radius of pop-up menus, in the style sheet and in their window's shape.
constexpr int kMenuRadius = 12;

// The style sheet draws a menu rounded, but its window stays a rectangle: without a compositor
// the corners outside the rounding would show the window's own fill (white, or near-black in
// dark mode) instead of the page beneath. Each menu's window is cut to its rounded shape.
class RoundedMenuWindows : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on the application object, so it sees the events of all widgets and picks out the
    // menus by their type. The event is passed on in any case, because the menu still has to
    // handle it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            if (auto *menu = qobject_cast<QMenu *>(watched)) {
                // A Show event carries no size, so the menu's own is taken then.
                const QSize size = event->type() == QEvent::Resize ? static_cast<QResizeEvent *>(event)->size()
                                                                    : menu->size();
                QPainterPath shape;
                shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), kMenuRadius, kMenuRadius);
                // A region knows only whole pixels, so the outline's points are rounded to
                // integers before it is built.
                menu->setMask(QRegion(shape.toFillPolygon().toPolygon()));
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Alpha comes first, the order Qt style sheets expect: opaque red becomes #ffff0000.
QString hex(Argb c)
{
    return QColor::fromRgba(c).name(QColor::HexArgb);
}

// The colour's own alpha is dropped in favour of the given one: 0xFF336699 with 0.25 becomes
// rgba(51,102,153,0.25).
QString rgba(Argb c, double alpha)
{
    const QColor q = QColor::fromRgba(c);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(q.red()).arg(q.green()).arg(q.blue()).arg(alpha);
}
} // namespace

QString ThemeController::fontFamilyName(qint64 index)
{
    switch (index) {
    case 1:
        return QStringLiteral("XiaWuWenKai");
    case 2:
        return QStringLiteral("JingNanMaiYuan");
    // Index 0 ends here, and so does an index outside the known ones, negative included.
    default:
        return QStringLiteral("HarmonyOS_Sans_SC");
    }
}

// Qt turns to a substitute only when the named family is not installed, and tries the list in its
// order.
void ThemeController::installFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("HarmonyOS_Sans_SC"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")});
    QFont::insertSubstitutions(QStringLiteral("XiaWuWenKai"),
                               {QStringLiteral("LXGW WenKai"), QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("JingNanMaiYuan"),
                               {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
}

double ThemeController::textScaleFactor(qint64 index)
{
    static constexpr double table[] = {0.8, 0.9, 1.0, 1.1, 1.2, 1.3};
    // The bounds check keeps a stored index that is negative or too large from reading outside the
    // table. Index 4 gives 1.2, so a 16-pixel style becomes 19.2, which font() rounds to 19.
    return index >= 0 && index < 6 ? table[index] : 1.0;
}

bool ThemeController::isDarkFor(ThemeMode mode, bool systemDark)
{
    switch (mode) {
    case ThemeMode::light:
        return false;
    case ThemeMode::dark:
        return true;
    // Whatever is neither light nor dark follows the system.
    default:
        return systemDark;
    }
}

ThemeController &ThemeController::instance()
{
    // Created on first use and never deleted, so no destructor runs at exit when the application
    // object may already be gone.
    static ThemeController *controller = new ThemeController;
    return *controller;
}

void ThemeController::attach()
{
    auto &container = globalProviderContainer();
    QObject *theme = &container.read(themeInfoProvider);
    // Returning here keeps the notifiers from being connected twice. The followed theme is a
    // QPointer and turns null when its notifier dies, so a new notifier that happens to get the
    // same address is still seen as new.
    if (m_attached && m_followedTheme == theme) {
        return;
    }
    if (!m_attached) {
        m_attached = true;
        installFontSubstitutions();
        // The platform's own palette, before ours replaces it, tells whether the desktop is dark.
        const QPalette platform = QGuiApplication::palette();
        // A window colour darker than its text means a dark desktop. It can be read only this
        // once: after the first apply the application palette is the one set here, and a later
        // reading would report our own theme.
        m_systemDark
            = platform.color(QPalette::Window).lightness() < platform.color(QPalette::WindowText).lightness();
        if (auto *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            QApplication::setStyle(fusion);
        }
        // Belongs to the first attach only, since a second filter would cut each menu again. The
        // application object owns it.
        qApp->installEventFilter(new RoundedMenuWindows(qApp));
    }
    m_followedTheme = theme;
    // Forgetting what the scheme was built for makes the apply below build it again for the new
    // container.
    m_builtFor.reset();
    connect(&container.read(themeInfoProvider), &NotifierBase::changed, this, &ThemeController::apply);
    connect(&container.read(globalSettingProvider), &NotifierBase::changed, this, &ThemeController::apply);
    apply();
}

QFont ThemeController::font(const TextStyle &style) const
{
    QFont f(m_fontFamily);
    // At least one pixel, because Qt rejects a pixel size of 0. A style of 14 at scale 1.1 is 15.4
    // and becomes 15.
    f.setPixelSize(qMax(1, qRound(style.size * m_textScale)));
    f.setWeight(static_cast<QFont::Weight>(style.weight));
    if (style.letterSpacing != 0) {
        // The spacing is an absolute distance and does not grow with the text scale.
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    }
    return f;
}

void ThemeController::apply()
{
    auto &container = globalProviderContainer();
    const ThemeInfo info = container.read(themeInfoProvider).value();
    const GlobalSetting settings = container.read(globalSettingProvider).value();
    const bool dark = isDarkFor(info.themeMode(), m_systemDark);
    // Building a scheme is the costly part; the settings change far more often than the theme.
    const bool schemeChanged = !m_builtFor || m_builtFor->first != info || m_builtFor->second != dark;
    if (schemeChanged) {
        m_current = ThemeInfoNotifier::buildThemeData(info, dark);
        m_builtFor = std::make_pair(info, dark);
    }
    const double textScale = textScaleFactor(settings.fontSize);
    const QString fontFamily = fontFamilyName(settings.fontFamily);
    // Has to come before the new look is installed, since the covers picture the windows as they
    // are now. m_textScale and m_fontFamily still hold the old values here, which is why they are
    // assigned only afterwards. The first run has no earlier look to fade from.
    if (m_appliedOnce && (schemeChanged || textScale != m_textScale || fontFamily != m_fontFamily)) {
        ThemeCrossFade::coverVisibleWindows();
    }
    m_appliedOnce = true;
    m_textScale = textScale;
    m_fontFamily = fontFamily;

    // Sets the default for widgets without a font of their own; font() applies the same family and
    // scale to the individual text styles.
    QFont appFont(m_fontFamily);
    appFont.setPixelSize(qRound(m_current.bodyMedium.size * m_textScale));
    QApplication::setFont(appFont);
    QApplication::setPalette(paletteFor(m_current.scheme, m_current.paint));
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        app->setStyleSheet(styleSheetFor(m_current));
    }
    // Comes last, so that listeners read the new theme, font and palette. It is also sent when a
    // settings change left the look as it was.
    Q_EMIT changed();
}

QPalette ThemeController::paletteFor(const ColorScheme &s, const PaintColors &paint)
{
    QPalette p;
    // Without a colour group the role is set for active, inactive and disabled widgets alike.
    const auto set = [&p](QPalette::ColorRole role, Argb c) { p.setColor(role, QColor::fromRgba(c)); };
    set(QPalette::Window, s.background);
    set(QPalette::WindowText, s.onBackground);
    set(QPalette::Base, s.surface);
    set(QPalette::AlternateBase, s.surfaceContainerLow);
    set(QPalette::Text, s.onSurface);
    set(QPalette::Button, s.surfaceContainerHigh);
    set(QPalette::ButtonText, s.onSurface);
    set(QPalette::BrightText, s.error);
    set(QPalette::Highlight, s.primary);
    set(QPalette::HighlightedText, s.onPrimary);
    set(QPalette::Link, paint.accentText);
    set(QPalette::LinkVisited, s.tertiary);
    set(QPalette::ToolTipBase, ReadableColors::of(s).toolTip);
    set(QPalette::ToolTipText, ReadableColors::of(s).onToolTip);
    set(QPalette::PlaceholderText, paint.hint);
    set(QPalette::Light, s.surfaceContainerLowest);
    set(QPalette::Midlight, s.surfaceContainerHigh);
    set(QPalette::Mid, s.outlineVariant);
    set(QPalette::Dark, s.outline);
    set(QPalette::Shadow, s.shadow);
    // Has to follow the calls above, which would otherwise overwrite the disabled colours. The
    // alpha of 0.38 comes to about 97 of 255.
    QColor disabled = QColor::fromRgba(s.onSurface);
    disabled.setAlphaF(0.38f);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

QString ThemeController::styleSheetFor(const ThemeData &t)
{
    const ColorScheme &s = t.scheme;
    // The first arg call takes nine strings and fills %1 to %9 in one pass. Each later call fills
    // the lowest number left, first %10 and then %11, so "border-radius: %11px" ends as 12px. A
    // new placeholder must keep this order.
    return QStringLiteral(
               "QToolTip { color: %1; background: %2; border: 1px solid %5; padding: 4px 8px; border-radius: 6px; }"
               "QMenu { background: %3; color: %4; border: 1px solid %5; border-radius: %11px; padding: 6px; }"
               "QMenu::item { padding: 6px 18px; border-radius: 8px; }"
               "QMenu::item:selected { background: %6; }"
               "QDialog { background: %3; }"
               "QPushButton { background: %7; color: %8; border: none; border-radius: 8px; padding: 6px 16px;"
               " font-weight: 500; }"
               "QPushButton:hover { background: %9; }"
               "QScrollBar:vertical { width: 8px; background: transparent; }"
               "QScrollBar::handle:vertical { background: %10; border-radius: 4px; min-height: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }")
        .arg(hex(ReadableColors::of(s).onToolTip), hex(ReadableColors::of(s).toolTip), hex(s.surface), hex(s.onSurface),
             hex(s.outlineVariant), rgba(s.primary, 0.12), hex(s.primary), hex(s.onPrimary),
             rgba(s.primary, 0.85))
        .arg(rgba(s.onSurface, 0.25))
        .arg(kMenuRadius);
}

} // namespace tarnwick
