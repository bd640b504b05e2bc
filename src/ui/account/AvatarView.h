#pragma once

#include <QPixmap>
#include <QWidget>

namespace tarnwick {

// The user's avatar from its address, drawn to fill a box with rounded corners. The address is
// fetched only where the address rule allows pictures, and the picture is decoded under the
// avatar's size limit. While it loads the box shows a person; when it cannot be had, an error
// mark.
class AvatarView : public QWidget
{
    Q_OBJECT
public:
    enum class State { empty, loading, shown, failed };

    AvatarView(const QSize &size, double radius, QWidget *parent = nullptr);
    // Loads `url` (the thumbnail address is the caller's choice); the same address again does
    // nothing.
    void setSource(const QString &url);
    QString source() const { return m_source; }
    State state() const { return m_state; }
    QSize sizeHint() const override { return m_size; }

    // From now on the box is see-through while the picture loads, with a spinner in its middle,
    // and shows only an error mark when the picture cannot be had, no address included: for a
    // signed-in user's box drawn on an outlined frame of its own (the side rail's button, the me
    // page's header), where the person stands for signed out.
    void showProgress();

    // Lays the signed-in user's avatar over `button` (inset by 2), following the user record:
    // hidden while nobody is signed in, so the button's own icon shows; signed in, a spinner in
    // the middle while the picture loads, then the picture, or an error mark where it cannot be
    // had. Clicks reach the button.
    static AvatarView *showUserAvatarOn(QWidget *button);

Q_SIGNALS:
    // The picture arrived or could not be had.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void finish(quint64 generation, const QByteArray &bytes, bool fetched);
    void setState(State state);

    QSize m_size;
    double m_radius;
    QString m_source;
    QPixmap m_pixmap;
    State m_state = State::empty;
    quint64 m_generation = 0;
    bool m_seeThrough = false;
    QWidget *m_spinner = nullptr;
};

} // namespace tarnwick
