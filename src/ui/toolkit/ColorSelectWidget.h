#pragma once

#include "core/shell/Hct.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace tarnwick {

class FadeIndexedStack;
class MySlider;
class MyToggleSwitch;

// The colour picker of tags and categories: a quick choice among 36 preset hues, or a custom
// colour from hue, chroma and tone sliders in HCT. The picker holds the HCT triple; the colour is
// always that triple solved to sRGB. Every tap on a tile and every slider step reports the new
// colour.
class ColorSelectWidget : public QWidget
{
    Q_OBJECT
public:
    enum Mode { quick = 0, custom = 1 };

    ColorSelectWidget(const QColor &initial, std::function<void(const QColor &)> onChanged,
        QWidget *parent = nullptr);

    int mode() const { return m_mode; }
    void setMode(int mode);
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    Argb argb() const;
    // The tile showing the current colour, or -1.
    int selectedTile() const;
    // Where tile i is drawn inside the tile grid (objectName "colorTiles").
    QRect tileRect(int index) const;
    QWidget *tileGrid() const;
    // The custom body's parts, once it was built.
    MySlider *slider(int component) const;
    QLabel *valueLabel(int component) const;
    QWidget *preview() const;

    // Chooses tile i, as a tap does.
    void chooseTile(int index);

private:
    QWidget *buildQuick();
    QWidget *buildCustom();
    void setComponent(int component, double value);
    void refresh();
    void report();

    std::function<void(const QColor &)> m_onChanged;
    int m_mode = quick;
    double m_hue;
    double m_chroma;
    double m_tone;
    MyToggleSwitch *m_toggle;
    FadeIndexedStack *m_stack;
    QPointer<QWidget> m_grid;
    QPointer<QWidget> m_preview;
    QPointer<MySlider> m_sliders[3];
    QPointer<QLabel> m_values[3];
};

} // namespace tarnwick
