#pragma once

#include <QScrollArea>

namespace tarnwick {

// The height `w` wants at `width`, within its own minimum and maximum heights.
int preferredHeight(const QWidget *w, int width);

// A scroll area that asks for its content's full height, so that a dialog or sheet is only as
// tall as its content and scrolls only when the window is shorter; when the content grows or
// shrinks (a tree node opened), it asks again. Transparent, no frame, no horizontal scrolling.
class FitScrollArea : public QScrollArea
{
public:
    explicit FitScrollArea(QWidget *content, QWidget *parent = nullptr);
    // The body of a view whose header must stay in view above it (a sheet's own ×/✓ row): it
    // asks for its content's full height as well, but tells the layouts around it that its height
    // does not follow its width, so that a scroll area holding the whole view squeezes the view
    // into the room there is (the body scrolls) instead of scrolling the header away with it.
    // While more lies below, its lower edge fades into the sheet's surface: the content goes on
    // out of view instead of ending in a sliver of the next line.
    static FitScrollArea *underHeader(QWidget *content, QWidget *parent = nullptr);
    // The fade over the lower edge (nullptr where the area has none).
    QWidget *edgeFade() const { return m_fade; }
    bool hasHeightForWidth() const override { return m_followsWidth; }
    int heightForWidth(int w) const override { return preferredHeight(widget(), w); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFade();

    bool m_followsWidth = true;
    QWidget *m_fade = nullptr;
};

} // namespace tarnwick
