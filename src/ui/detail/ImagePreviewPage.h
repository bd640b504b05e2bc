#pragma once

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace tarnwick {

class TextButton;

// One picture, fitted to its box and shown first at 0.8 of the fitted size; the wheel zooms
// between half and ten times the fitted size and a drag moves a zoomed picture.
class ZoomImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ZoomImageView(QWidget *parent = nullptr);
    void setAddress(const QString &address);
    double scale() const { return m_scale; }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString m_address;
    QImage m_image;
    bool m_failed = false;
    double m_scale = 0.8;
    QPointF m_offset;
    QPointF m_dragFrom;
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
