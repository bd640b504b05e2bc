#pragma once

#include <QByteArray>
#include <QWidget>

namespace tarnwick {

class AvatarCropView;

// The avatar editor: a title bar whose one action is the check mark, the picture in the crop
// editor, and the buttons flip, rotate left, rotate right and reset. It is opened with the
// picture's bytes and closed with the edited bytes (a JPEG of quality 95), or with nothing when
// the user leaves without the check mark.
class ImageEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit ImageEditPage(QByteArray bytes, QWidget *parent = nullptr);

    AvatarCropView *editor() const { return m_editor; }
    // The check mark: applies the editor's crop, mirror and turn to the bytes the page was opened
    // with and closes the page with the result. Nothing while the editor is not ready.
    void cropImageDataWithNativeLibrary();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QByteArray m_bytes;
    AvatarCropView *m_editor = nullptr;
};

} // namespace tarnwick
