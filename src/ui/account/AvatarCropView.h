#pragma once

#include "core/account/AvatarImage.h"

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include <optional>

namespace tarnwick {

// The avatar's crop editor: a square frame kept 32 inside the view's edges over the picture,
// which moves and zooms beneath it (up to 8 times the size at which it first covers the frame),
// mirrors left to right on screen and turns by quarter turns. The frame always lies on the
// picture. Mouse: drag to move, wheel to zoom about the pointer. Keyboard: arrows move, + and -
// zoom, L and R turn, F mirrors, 0 resets.
class AvatarCropView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrameInset = 32;
    static constexpr double kMaxZoom = 8.0;

    explicit AvatarCropView(QWidget *parent = nullptr);

    // The picture to edit; a null image leaves the editor not ready.
    void setPicture(const QImage &picture);
    bool isReady() const { return !m_picture.isNull(); }

    void flip();
    void rotateLeft();
    void rotateRight();
    // Back to the unedited picture and the first frame.
    void reset();
    // Zooms by `factor` about `viewPoint` (the frame's centre when null).
    void zoomBy(double factor, std::optional<QPointF> viewPoint = std::nullopt);
    // Moves the picture by `delta` view pixels (as far as the frame stays on it).
    void panBy(const QPointF &delta);

    // The zoom against the first frame (1 to 8).
    double zoom() const;
    // The edits that give what the frame shows.
    AvatarEdits edits() const;
    // The frame in view coordinates.
    QRectF frameRect() const;

Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Picture pixels to view pixels: the picture point `m_center` on the frame's centre,
    // mirrored, turned and scaled about it.
    QTransform pictureToView() const;
    // The smallest scale at which the picture covers the frame.
    double coverScale() const;
    // Keeps the scale in range and the frame on the picture.
    void clampState();

    QImage m_picture;
    bool m_flipped = false;
    int m_rotation = 0;
    // View pixels per picture pixel.
    double m_scale = 1;
    // The picture point under the frame's centre.
    QPointF m_center;
    std::optional<QPointF> m_dragFrom;
};

} // namespace tarnwick
