/*
 * Builds the avatar editing page and turns the user's crop into new image bytes. The constructor
 * decodes the bytes for the crop editor and connects the buttons straight to it, so the page keeps
 * no edit state of its own. On confirmation, by button or Return, the editor's edits are applied
 * to the untouched m_bytes and the result is handed to closePage; a failure shows an error and
 * leaves the page open.
 */
#include "ui/account/ImageEditPage.h"

#include "core/account/AvatarImage.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/account/AvatarCropView.h"
#include "ui/lists/SidePageTitleBar.h"
#include "ui/shell/IconUtil.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QTransform>

namespace tarnwick {

namespace {
QToolButton *editorButton(const QString &objectName, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(48, 48);
    button->setIconSize(QSize(26, 26));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The editor's icons come from the shared set: the flip is the "change type" arrows, the turns
// are the curved undo arrow (mirrored for the right turn), the reset the circling sync arrows.
QIcon editorIcon(const QString &name, bool mirrored)
{
    QPixmap pixmap = IconUtil::pixmap(name, ToolkitTheme::color(ToolkitTheme::data().paint.icon), 26, 2.0);
    if (mirrored) {
        // transformed() makes up for the shift that a negative scale causes, so scaling x by -1
        // mirrors the icon without moving it out of the pixmap.
        pixmap = pixmap.transformed(QTransform().scale(-1, 1));
    }
    return QIcon(pixmap);
}
} // namespace

ImageEditPage::ImageEditPage(QByteArray bytes, QWidget *parent)
    : QWidget(parent)
    , m_bytes(std::move(bytes))
{
    setObjectName(QStringLiteral("ImageEditPage"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    auto *bar = new SidePageTitleBar(QStringLiteral("编辑头像"), this);
    auto *confirm = editorButton(QStringLiteral("confirmCrop"), QStringLiteral("完成"), bar);
    // Index 2 counts the items the title bar has already put in its layout. The cast is unchecked,
    // so that layout must remain a QHBoxLayout.
    static_cast<QHBoxLayout *>(bar->layout())->insertWidget(2, confirm);
    column->addWidget(bar);

    m_editor = new AvatarCropView(this);
    m_editor->setObjectName(QStringLiteral("cropEditor"));
    // Bytes that cannot be decoded leave the editor without a picture; isReady() then stays false
    // and confirming does nothing.
    if (const std::optional<QImage> picture = AvatarImage::decode(m_bytes)) {
        m_editor->setPicture(*picture);
    }
    column->addWidget(m_editor, 1);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 12, 16, 0);
    auto *flip = editorButton(QStringLiteral("flip"), QStringLiteral("翻转"), this);
    auto *left = editorButton(QStringLiteral("rotateLeft"), QStringLiteral("向左旋转"), this);
    auto *right = editorButton(QStringLiteral("rotateRight"), QStringLiteral("向右旋转"), this);
    auto *reset = editorButton(QStringLiteral("reset"), QStringLiteral("还原"), this);
    // A stretch before each button and one after the last give equal gaps, the outer two included.
    for (QToolButton *button : { flip, left, right, reset }) {
        row->addStretch(1);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);

    // The icons are pixmaps painted in the theme's colours, so a change of theme needs them drawn
    // again.
    ToolkitTheme::follow(this, [this, confirm, flip, left, right, reset] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ToolkitTheme::color(ToolkitTheme::scheme().surface));
        setPalette(palette);
        confirm->setIcon(IconUtil::icon(
            QStringLiteral("check"), ToolkitTheme::color(ToolkitTheme::data().paint.accentIcon), 26));
        flip->setIcon(editorIcon(QStringLiteral("change_type"), false));
        left->setIcon(editorIcon(QStringLiteral("undo"), false));
        right->setIcon(editorIcon(QStringLiteral("undo"), true));
        reset->setIcon(editorIcon(QStringLiteral("sync"), false));
    });
    connect(confirm, &QToolButton::clicked, this, &ImageEditPage::cropImageDataWithNativeLibrary);
    connect(flip, &QToolButton::clicked, m_editor, &AvatarCropView::flip);
    connect(left, &QToolButton::clicked, m_editor, &AvatarCropView::rotateLeft);
    connect(right, &QToolButton::clicked, m_editor, &AvatarCropView::rotateRight);
    connect(reset, &QToolButton::clicked, m_editor, &AvatarCropView::reset);
    // Focus given to the page goes to the crop editor, so its keys work without a click on the
    // picture first.
    setFocusProxy(m_editor);
}

void ImageEditPage::cropImageDataWithNativeLibrary()
{
    if (!m_editor->isReady()) {
        return;
    }
    ToastUtil::show(QStringLiteral("正在处理"));
    const std::optional<QByteArray> edited = AvatarImage::apply(m_bytes, m_editor->edits());
    ToastUtil::dismiss();
    if (!edited) {
        ToastUtil::showError(QStringLiteral("图片处理失败"));
        return;
    }
    PageUtil::closePage(this, *edited);
}

void ImageEditPage::keyPressEvent(QKeyEvent *event)
{
    // Keys arrive here when the focused child has not accepted them, since Qt passes an ignored
    // key event on to the parent. Both the main Return key and the keypad's Enter confirm.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cropImageDataWithNativeLibrary();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tarnwick
