// The picture pickers: the system's file picker on the picture library, no sheet of their own.
#include "ui/toolkit/BottomSheetUtil.h"

#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

namespace tarnwick {

namespace {
// Reads a picked picture, scaled down (never up) to fit `limit` × `limit`; a null image when the
// file is not a picture.
QImage readScaled(const QString &path, int limit)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > limit || size.height() > limit)) {
        reader.setScaledSize(size.scaled(limit, limit, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > limit || image.height() > limit)) {
        image = image.scaled(limit, limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// Opens the picker without a nested event loop; `onDone` gets the chosen files, or nothing
// when the picker was cancelled.
void pickFiles(QWidget *context, bool several, std::function<void(const QStringList &)> onDone)
{
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, QStringLiteral("选择图片"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [onDone, answered](const QStringList &files) {
        *answered = true;
        onDone(files);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [onDone, answered] {
        if (!*answered) {
            *answered = true;
            onDone({});
        }
    });
    dialog->open();
}
} // namespace

void BottomSheetUtil::showSingleImageSelectBottomSheet(QWidget *context, std::function<void(const QImage &)> onPicked)
{
    pickFiles(context, false, [onPicked](const QStringList &files) {
        if (files.isEmpty() || !onPicked) {
            return;
        }
        const QImage image = readScaled(files.first(), 512);
        if (!image.isNull()) {
            onPicked(image);
        }
    });
}

void BottomSheetUtil::showMultiImageSelectBottomSheet(
    QWidget *context, std::function<void(const QList<QImage> &)> onPicked)
{
    pickFiles(context, true, [onPicked](const QStringList &files) {
        QList<QImage> images;
        for (const QString &file : files) {
            const QImage image = readScaled(file, 4096);
            if (!image.isNull()) {
                images << image;
            }
        }
        if (onPicked) {
            onPicked(images);
        }
    });
}

} // namespace tarnwick
