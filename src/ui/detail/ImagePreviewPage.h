#pragma once

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;

namespace tarnwick {

class TextButton;

// One picture, fitted to its box and shown first at 0.8 of the fitted size; the wheel zooms
// between half and ten times the fitted size. While the picture comes in, a 20 × 20 ring in the
// middle fills with the share of its bytes received (empty while the size is not known). A
// horizontal drag of a picture that fits its box (zoomed no further than the fitted size) asks
// for the neighbouring picture; past the first or the last it gives way a little and springs
// back. A zoomed picture is moved by the drag instead.
class ZoomImageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRingSize = 20;

    explicit ZoomImageView(QWidget *parent = nullptr);
    void setAddress(const QString &address);
    // Whether a picture lies before and after this one (a drag towards none springs back).
    void setNeighbours(bool previous, bool next);
    double scale() const { return m_scale; }
    bool hasImage() const { return !m_image.isNull(); }
    bool isLoading() const { return m_image.isNull() && !m_failed && !m_address.isEmpty(); }
    // The share of the picture's bytes the ring shows (0 … 1; 0 while the size is unknown).
    double loadedShare() const;
    QPointF offset() const { return m_offset; }

Q_SIGNALS:
    // A drag asked for the picture `step` places on (-1 the one before, 1 the one after).
    void swiped(int step);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool zoomed() const { return m_scale > 1.0; }
    void paintRing(QPainter &painter);

    QString m_address;
    QImage m_image;
    bool m_failed = false;
    double m_scale = 0.8;
    QPointF m_offset;
    QPointF m_dragFrom;
    // A drag between pictures: where it started and how far the picture follows it.
    std::optional<QPointF> m_swipeFrom;
    double m_swipe = 0;
    bool m_hasPrevious = false;
    bool m_hasNext = false;
    // Counts the addresses shown, so that a slow earlier picture does not report into a later.
    quint64 m_load = 0;
    qint64 m_received = 0;
    qint64 m_total = -1;
};

// The gallery of an item's attached images: one image at a time at its full size, previous and
// next (buttons, arrow keys), download and delete. It never writes the item: it is closed with
// the list as it is then (PageUtil::closePage), and the page that opened it stores that list.
// Every way out hands that list back: the back button, Escape, and a press outside the dialog
// it is shown in (whose own close would return nothing, dropping the deletions).
class ImagePreviewPage : public QWidget
{
    Q_OBJECT
public:
    ImagePreviewPage(int initIndex, const QStringList &imageUrls, QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    const QStringList &imageUrls() const { return m_urls; }
    void showIndex(int index);
    // Removes the shown image (after the confirmation); closing when none is left.
    void deleteCurrent();
    // Closes the page with the current list.
    void leave();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    QStringList m_urls;
    int m_index = 0;
    ZoomImageView *m_view;
    QLabel *m_counter;
    QWidget *m_previous;
    QWidget *m_next;
};

} // namespace tarnwick
