#pragma once

#include <QPixmap>
#include <QWidget>

namespace tarnwick {

// A picture from an address or a bundled asset, drawn to fit its box with rounded corners. An
// address loads only when the address rule allows it for pictures; a text that is no address
// is looked up among the bundled assets ("assets/images/x.svg" is ":/images/x.svg"), never on
// the file system. Until the picture is there, and when it cannot be had, the box stays empty.
class NetworkImageView : public QWidget
{
    Q_OBJECT
public:
    NetworkImageView(const QString &source, const QSize &size, double radius = 0, QWidget *parent = nullptr);
    bool hasImage() const { return !m_pixmap.isNull(); }
    QSize sizeHint() const override { return m_size; }
    // The bundled resource of an asset path, or an empty text when there is none.
    static QString assetResource(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setImage(const QByteArray &bytes);
    QSize m_size;
    double m_radius;
    QPixmap m_pixmap;
};

} // namespace tarnwick
