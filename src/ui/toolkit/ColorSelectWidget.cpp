/*
 * Lets the user pick a colour either from preset tiles or with three sliders, and offers the
 * picker in a dialog. The colour is held as hue, chroma and tone; the ARGB value, the selected
 * tile and the preview are worked out from these when needed. A tile press or slider move writes
 * the components, then calls refresh() to update the widgets and report() to tell the owner, in
 * that order. The two pages come from builder functions given to a stack, so code that touches
 * their widgets first checks that they exist.
 */
#include "ui/toolkit/ColorSelectWidget.h"

#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/FadeIndexedStack.h"
#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/MySlider.h"
#include "ui/toolkit/MyToggleSwitch.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/toolkit/ColorPickerRule.h"
#include "core/toolkit/ColorUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

constexpr int kTileMax = 48;
constexpr int kTileGap = 8;
constexpr int kPageFadeMs = 300;

// Splits a width into the fewest columns whose tiles are no wider than kTileMax. Painting, hit
// testing and height all go through it, so they agree on where a tile lies.
struct TileLayout
{
    int columns;
    double tile;
    int rows;

    static TileLayout forWidth(int width)
    {
        // Guarantees at least one column. A width of -100 would otherwise give 0 columns and an
        // integer division by zero in the row count.
        width = std::max(width, kTileMax);
        // Rounds (width + gap) / (max + gap) up. A width of 480 gives 543 / 56 = 9 columns, and
        // each tile is (480 - 64) / 9, about 46.2 wide.
        const int columns = (width + kTileGap + kTileMax + kTileGap - 1) / (kTileMax + kTileGap);
        const double tile = (width - kTileGap * (columns - 1.0)) / columns;
        // Rounds up so that a partly filled last row counts: 36 tiles in 9 columns make 4 rows, in
        // 10 columns also 4.
        const int rows = (ColorPickerRule::kTileCount + columns - 1) / columns;
        return { columns, tile, rows };
    }
    // Rounded up so the last row is not cut off: 4 rows of 46.2 plus 3 gaps of 8 come to 208.9, so
    // the height is 209.
    int height() const { return static_cast<int>(std::ceil(rows * tile + kTileGap * (rows - 1))); }
    QRectF rect(int i) const
    {
        // Tiles run row by row. With 9 columns, index 10 is row 1, column 1.
        const int r = i / columns, c = i % columns;
        return QRectF(c * (tile + kTileGap), r * (tile + kTileGap), tile, tile);
    }
};

// The 36 preset tiles, as tall as their rows.
class ColorTileGrid : public QWidget
{
public:
    explicit ColorTileGrid(ColorSelectWidget *picker)
        : m_picker(picker)
    {
        setObjectName(QStringLiteral("colorTiles"));
        setCursor(Qt::PointingHandCursor);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return TileLayout::forWidth(w).height(); }
    QSize sizeHint() const override { return { 480, heightForWidth(480) }; }
    QRect tileRect(int i) const { return TileLayout::forWidth(width()).rect(i).toAlignedRect(); }

protected:
    // Pins the height to what the new width needs. The resize this causes keeps the width, so it
    // computes the same height and the process settles.
    void resizeEvent(QResizeEvent *) override { setFixedHeight(heightForWidth(width())); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TileLayout layout = TileLayout::forWidth(width());
        const int selected = m_picker->selectedTile();
        for (int i = 0; i < ColorPickerRule::kTileCount; ++i) {
            const QRectF r = layout.rect(i);
            std::optional<QPen> side;
            if (i == selected) {
                side = QPen(TT::color(TT::scheme().onSurface), 2);
            }
            // The selected tile is drawn 1 smaller on each side, half the width of its outline, to
            // leave room for the line within the tile's own area.
            HarmonyRectangleBorder(8, side).paint(p, i == selected ? r.adjusted(1, 1, -1, -1) : r,
                QColor::fromRgba(ColorPickerRule::tileColor(i)));
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const TileLayout layout = TileLayout::forWidth(width());
        for (int i = 0; i < ColorPickerRule::kTileCount; ++i) {
            // A press in the gap between tiles matches no rectangle and changes nothing.
            if (layout.rect(i).contains(event->position())) {
                m_picker->chooseTile(i);
                return;
            }
        }
    }

private:
    ColorSelectWidget *m_picker;
};

// The current colour with its value written in the middle.
class ColorPreview : public QWidget
{
public:
    explicit ColorPreview(ColorSelectWidget *picker)
        : m_picker(picker)
    {
        setObjectName(QStringLiteral("colorPreview"));
        setFixedHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is read from the picker at paint time, so refresh() only has to request an
        // update.
        const QColor color = QColor::fromRgba(m_picker->argb());
        HarmonyRectangleBorder(8).paint(p, rect(), color);
        p.setFont(TT::font(TT::data().titleLarge));
        p.setPen(ColorUtil::getFgColor(color, TT::color(TT::scheme().background)));
        p.drawText(rect(), Qt::AlignCenter, ColorPickerRule::previewText(m_picker->argb()));
    }

private:
    ColorSelectWidget *m_picker;
};

QList<QColor> colorsOf(const QList<Argb> &argbs)
{
    QList<QColor> out;
    out.reserve(argbs.size());
    for (Argb a : argbs) {
        out.append(QColor::fromRgba(a));
    }
    return out;
}

struct Component
{
    const char *label;
    double max;
};
// The order is fixed: 0 hue, 1 chroma, 2 tone. The sliders, value labels, setComponent() and the
// arrays in refresh() use the same index, so a change here must be made in all of them.
const Component kComponents[3] = {
    { "色相", ColorPickerRule::kMaxHue },
    { "彩度（推荐50）", ColorPickerRule::kMaxChroma },
    { "明度（推荐50）", ColorPickerRule::kMaxTone },
};
} // namespace

ColorSelectWidget::ColorSelectWidget(
    const QColor &initial, std::function<void(const QColor &)> onChanged, QWidget *parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
{
    const Hct hct = Hct::fromArgb(initial.rgba());
    m_hue = hct.hue();
    m_chroma = hct.chroma();
    m_tone = hct.tone();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toggle = new MyToggleSwitch(MyToggleSwitchSize::large, int(quick), { int(quick), int(custom) },
        { QStringLiteral("快速选择"), QStringLiteral("自定义") },
        [this](const QVariant &v) { setMode(v.toInt()); }, this);
    m_toggle->setObjectName(QStringLiteral("colorModeSwitch"));
    column->addWidget(m_toggle, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // The builders store the widgets they create in this object's pointers, through which
    // refresh() later reaches them.
    auto *stack = m_stack = new FadeIndexedStack(
        { [this] { return buildQuick(); }, [this] { return buildCustom(); } }, kPageFadeMs, this);
    stack->setObjectName(QStringLiteral("colorModeStack"));
    column->addWidget(stack);
    stack->setIndex(quick);
}

void ColorSelectWidget::setMode(int mode)
{
    // Unknown modes are dropped before any state changes, so the switch and the stack cannot be
    // sent to a page that does not exist.
    if (mode != quick && mode != custom) {
        return;
    }
    m_mode = mode;
    // Needed when the mode is set from code and not by the switch itself, so that the switch still
    // shows the current page.
    m_toggle->setCurrent(mode);
    m_stack->setIndex(mode);
    refresh();
}

Argb ColorSelectWidget::argb() const
{
    // The conversion runs one way only. Not every chroma can be reached at a given hue and tone,
    // and the result is then a less vivid colour, but the stored components, and so the sliders,
    // keep the values that were asked for.
    return Hct::from(m_hue, m_chroma, m_tone).toArgb();
}

int ColorSelectWidget::selectedTile() const
{
    // The tile is found from the colour, not remembered from the last press, so moving a slider
    // away from a preset also clears the mark without extra code.
    return ColorPickerRule::tileIndexOf(argb());
}

QRect ColorSelectWidget::tileRect(int index) const
{
    // Gives an empty rectangle until the grid is built. The cast holds because buildQuick() is the
    // one place that sets m_grid, and it stores a ColorTileGrid.
    return m_grid ? static_cast<ColorTileGrid *>(m_grid.data())->tileRect(index) : QRect();
}

QWidget *ColorSelectWidget::tileGrid() const
{
    return m_grid;
}

MySlider *ColorSelectWidget::slider(int component) const
{
    // Null for an index outside 0 to 2 and also while the custom page has not been built.
    return component >= 0 && component < 3 ? m_sliders[component].data() : nullptr;
}

QLabel *ColorSelectWidget::valueLabel(int component) const
{
    return component >= 0 && component < 3 ? m_values[component].data() : nullptr;
}

QWidget *ColorSelectWidget::preview() const
{
    return m_preview;
}

void ColorSelectWidget::chooseTile(int index)
{
    if (index < 0 || index >= ColorPickerRule::kTileCount) {
        return;
    }
    // Tiles are 10 degrees of hue apart, so tile 12 stands for hue 120. Chroma and tone are the
    // same for every tile, and values set earlier with the sliders are overwritten.
    m_hue = index * 10.0;
    m_chroma = ColorPickerRule::kTileChroma;
    m_tone = ColorPickerRule::kTileTone;
    refresh();
    report();
}

QWidget *ColorSelectWidget::buildQuick()
{
    auto *grid = new ColorTileGrid(this);
    m_grid = grid;
    return grid;
}

QWidget *ColorSelectWidget::buildCustom()
{
    // Created without a parent and returned to the stack that called the builder.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *preview = new ColorPreview(this);
    m_preview = preview;
    column->addWidget(preview);
    column->addSpacing(32);
    for (int c = 0; c < 3; ++c) {
        if (c > 0) {
            column->addSpacing(16);
        }
        auto *labels = new QHBoxLayout;
        labels->setContentsMargins(8, 0, 8, 0);
        auto onSurface = [] { return TT::color(TT::scheme().onSurface); };
        labels->addWidget(TT::label(QString::fromUtf8(kComponents[c].label), &ThemeData::titleSmall, onSurface));
        labels->addStretch();
        QLabel *value = TT::label(QString(), &ThemeData::titleSmall, onSurface);
        value->setObjectName(QStringLiteral("colorValue%1").arg(c));
        m_values[c] = value;
        labels->addWidget(value);
        column->addLayout(labels);
        // The index c is captured by value, as the loop variable is gone by the time the slider
        // moves.
        auto *slider = new MySlider(0, kComponents[c].max, static_cast<int>(kComponents[c].max), QColor(), {},
            [this, c](double v) { setComponent(c, v); });
        slider->setObjectName(QStringLiteral("colorSlider%1").arg(c));
        m_sliders[c] = slider;
        auto *sliderRow = new QHBoxLayout;
        // The side margin is 8 less half the thumb radius in whole numbers; a radius of 10 would
        // give 8 - 5 = 3.
        sliderRow->setContentsMargins(8 - int(MySlider::kThumbRadius) / 2, 0, 8 - int(MySlider::kThumbRadius) / 2, 0);
        sliderRow->addWidget(slider);
        column->addLayout(sliderRow);
    }
    // The value labels were created empty and the sliders without a gradient, so this fills them
    // from the current components. It has to come after the loop, when all the pointers are set.
    refresh();
    return body;
}

// The conditional yields the member itself, so the assignment writes straight into it. An index
// other than 0 or 1 lands on the tone, so callers must stay within 0 to 2.
void ColorSelectWidget::setComponent(int component, double value)
{
    (component == 0 ? m_hue : component == 1 ? m_chroma : m_tone) = value;
    refresh();
    report();
}

// Pushes the stored components into whatever widgets exist and does not call report(), so it can
// be used when a page is built or the mode changes.
void ColorSelectWidget::refresh()
{
    const Argb current = argb();
    const double values[3] = { m_hue, m_chroma, m_tone };
    // Each track depends on the two other components, so moving the hue slider changes the chroma
    // and tone tracks. All three are rebuilt for that reason, and lists for sliders not yet built
    // are left empty.
    const QList<Argb> gradients[3] = {
        m_sliders[0] ? ColorPickerRule::hueGradient(m_chroma, m_tone) : QList<Argb> {},
        m_sliders[1] ? ColorPickerRule::chromaGradient(m_hue, m_tone) : QList<Argb> {},
        m_sliders[2] ? ColorPickerRule::toneGradient(m_hue, m_chroma) : QList<Argb> {},
    };
    for (int c = 0; c < 3; ++c) {
        if (m_sliders[c]) {
            m_sliders[c]->setValue(values[c]);
            m_sliders[c]->setThumbColor(QColor::fromRgba(current));
            m_sliders[c]->setGradient(colorsOf(gradients[c]));
        }
        if (m_values[c]) {
            // Only the text is rounded: a chroma of 49.6 reads 50, while the colour is still
            // computed from 49.6.
            m_values[c]->setText(QString::number(std::lround(values[c])));
        }
    }
    if (m_preview) {
        m_preview->update();
    }
    if (m_grid) {
        m_grid->update();
    }
}

void ColorSelectWidget::report()
{
    if (m_onChanged) {
        m_onChanged(QColor::fromRgba(argb()));
    }
}

ModalLayer *DialogUtil::showColorPickerDialog(
    QWidget *context, const QColor &initial, std::function<void(const QColor &)> onOk, const QString &title)
{
    // Shared by the picker's callback and the OK handler, so it lives as long as either needs it.
    // It starts as the initial colour, so pressing OK without a change returns exactly that colour
    // and not one converted to components and back.
    auto chosen = std::make_shared<QColor>(initial);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 0, 20, 0);
    auto *picker = new ColorSelectWidget(initial, [chosen](const QColor &c) { *chosen = c; }, body);
    picker->setObjectName(QStringLiteral("colorSelect"));
    column->addWidget(picker);
    DialogOptions o;
    o.title = title.isEmpty() ? QStringLiteral("选择颜色") : title;
    o.dialogWidth = DialogWidth::large;
    o.onOk = [chosen, onOk] {
        if (onOk) {
            onOk(*chosen);
        }
    };
    // Cancelling drops the choice; onOk is not called, so the caller's colour stays as it was.
    o.onCancel = [] {};
    return showCustomDialog(context, body, std::move(o));
}

} // namespace tarnwick
