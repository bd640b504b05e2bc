#pragma once

#include <QPixmap>
#include <QWidget>

namespace tarnwick {

// A picture from an address or a bundled asset, drawn to fit its box with rounded corners. An
// address loads only when the address rule allows it for pictures; a text that is no address
// is looked up among the bundled assets ("assets/images/x.svg" is ":/images/x.svg"), never on
// the file system. Until the picture is there, and when it cannot be had, the box stays empty,
// unless `showLoadState` asked for a ring turning in its middle while it loads and an error mark
// when it fails; a view that draws a failed picture its own way asks `failed` and listens to
// `loadFailed`.
class NetworkImageView : public QWidget
{
    Q_OBJECT
public:
    NetworkImageView(const QString &source, const QSize &size, double radius = 0, QWidget *parent = nullptr);
    bool hasImage() const { return !m_pixmap.isNull(); }
    // The picture cannot be had: the address may not be loaded or did not answer, the asset does
    // not exist, or the bytes are no picture.
    bool failed() const { return m_failed; }
    bool isLoading() const { return !hasImage() && !m_failed; }
    // From now on the box shows a progress ring while the picture loads and an error mark when
    // it cannot be had.
    void showLoadState();
    QSize sizeHint() const override { return m_size; }
    // The bundled resource of an asset path, or an empty text when there is none.
    static QString assetResource(const QString &path);

Q_SIGNALS:
    void loadFailed();
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setImage(const QByteArray &bytes);
    void fail();
    QSize m_size;
    double m_radius;
    QPixmap m_pixmap;
    bool m_failed = false;
    QWidget *m_spinner = nullptr;
    bool m_showsLoadState = false;
};

} // namespace tarnwick
