/*
 * Carries images from a file choice through an upload into either a rich-text editor or the image
 * list of a stored row, and runs the gallery and option dialogs that remove them again. Picking
 * and uploading are asynchronous steps joined by callbacks, with guarded pointers checked before a
 * widget is used again. List changes go through the field saver as functions on the row, so
 * additions and single deletions are worked out from the list stored at that moment. The picker
 * and the uploader can be replaced for the whole process.
 */
#include "ui/detail/DetailImageActions.h"

#include "core/detail/DetailFieldSaver.h"
#include "core/detail/SubImagesCodec.h"
#include "core/net/CosUtil.h"
#include "core/toolkit/ImageUtil.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/detail/ImagePreviewPage.h"
#include "ui/detail/RichTextFormatting.h"
#include "ui/toolkit/DialogUtil.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/PageUtil.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QTextEdit>

namespace tarnwick {

namespace {
// A function-local static, created on first use and shared by every caller. While it holds an
// empty function, the file dialog is used instead; the uploader slot below falls back to CosUtil
// in the same way.
DetailImageActions::Picker &pickerSlot()
{
    static DetailImageActions::Picker picker;
    return picker;
}
DetailImageActions::Uploader &uploaderSlot()
{
    static DetailImageActions::Uploader uploader;
    return uploader;
}

// Cancelling emits no filesSelected, so the callback is then not called at all. The dialog deletes
// itself on closing.
void pickWithDialog(QWidget *context, std::function<void(QStringList)> picked)
{
    // A window-modal dialog that answers through its signal: the event loop is never nested.
    auto *dialog = new QFileDialog(context ? context->window() : nullptr, QStringLiteral("选择图片"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [picked](const QStringList &paths) { picked(paths); });
    dialog->open();
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's locals would dangle after the first co_await.
QCoro::Task<void> uploadThen(QPointer<QWidget> context, QStringList paths, std::function<void(QStringList)> done)
{
    // Each branch awaits in a statement of its own: g++ 12 miscompiles co_await in both arms of a
    // conditional expression (the result came back as freed memory).
    const DetailImageActions::Uploader &uploader = uploaderSlot();
    QStringList urls;
    if (uploader) {
        QCoro::Task<QStringList> uploading = uploader(paths);
        urls = co_await uploading;
    } else {
        QCoro::Task<QStringList> uploading = CosUtil::uploadDescriptionImages(paths);
        urls = co_await uploading;
    }
    // The context may have been closed during the upload; then, or when no URL came back, the
    // callback is skipped.
    if (context && !urls.isEmpty()) {
        done(urls);
    }
}
} // namespace

void DetailImageActions::setPicker(Picker picker)
{
    pickerSlot() = std::move(picker);
}

void DetailImageActions::setUploader(Uploader uploader)
{
    uploaderSlot() = std::move(uploader);
}

void DetailImageActions::pickAndUpload(QWidget *context, std::function<void(QStringList urls)> done)
{
    QPointer<QWidget> guard(context);
    // The guard is tested when the answer comes, since the widget may be destroyed while the user
    // is still choosing.
    auto picked = [guard, done](QStringList paths) {
        if (guard && !paths.isEmpty()) {
            // Not awaited: the coroutine starts with this call and reports through `done`, so the
            // discarded task loses nothing.
            uploadThen(guard, paths, done);
        }
    };
    if (pickerSlot()) {
        pickerSlot()(context, picked);
    } else {
        pickWithDialog(context, picked);
    }
}

void DetailImageActions::pickAndInsert(QWidget *context, QTextEdit *editor)
{
    QPointer<QTextEdit> target = editor;
    pickAndUpload(context, [target](QStringList urls) {
        for (const QString &url : urls) {
            // The editor is watched apart from the context, as it can be destroyed on its own
            // while the upload runs.
            if (target) {
                RichTextFormatting::insertImage(target, url);
            }
        }
    });
}

void DetailImageActions::addSubImages(QWidget *context, const QString &todoIndexId)
{
    pickAndUpload(context, [todoIndexId](QStringList urls) { appendSubImages(todoIndexId, urls); });
}

void DetailImageActions::appendSubImages(const QString &todoIndexId, const QStringList &urls)
{
    if (urls.isEmpty()) {
        return;
    }
    // The list is read inside the save, not before it: if the row has gained b since the page
    // showed [a], adding c gives [a, b, c].
    DetailFieldSaver::instance().save(todoIndexId, [urls](Todo &row) {
        row.subImages = SubImagesCodec::write(SubImagesCodec::read(row.subImages) + urls);
    });
}

// Replaces the whole list, unlike appendSubImages(), so the caller must hand over every URL that
// is to stay.
void DetailImageActions::storeSubImages(const QString &todoIndexId, const QStringList &urls)
{
    DetailFieldSaver::instance().save(todoIndexId, [urls](Todo &row) { row.subImages = SubImagesCodec::write(urls); });
}

void DetailImageActions::openGallery(QWidget *context, const QString &todoIndexId, const QStringList &urls, int index)
{
    const qsizetype shown = urls.size();
    PageUtil::openPageForResult(context, new ImagePreviewPage(index, urls), [todoIndexId, shown](const QVariant &result) {
        if (!result.isValid()) {
            return;
        }
        const QStringList left = result.toStringList();
        // Only the count is compared: of 3 images shown, 2 left are stored, and so is an empty
        // list, while 3 left save nothing.
        if (left.size() != shown) {
            storeSubImages(todoIndexId, left);
        }
    });
}

void DetailImageActions::showImageOptions(
    QWidget *context, const QString &todoIndexId, const QStringList &urls, int index)
{
    // An index outside the list shown opens no dialog, which also keeps at() below within its
    // range.
    if (index < 0 || index >= urls.size()) {
        return;
    }
    const QString url = urls.at(index);
    ListDialogOptions options;
    options.content = new NetworkImageView(ImageUtil::buildDisplayUrl(url), QSize(64, 64), 8);
    // Counts from 0 in the order of the labels below, so 2 is the delete entry; the labels, this
    // index and the choices tested in the callback must change together.
    options.dangerousIndexList = { 2 };
    QPointer<QWidget> guard(context);
    DialogUtil::showListDialog(
        context, { QStringLiteral("分享"), QStringLiteral("下载"), QStringLiteral("删除") },
        [guard, todoIndexId, url, index](int choice) {
            if (choice == 0) {
                ToastUtil::showInfo(QStringLiteral("敬请期待"));
            } else if (choice == 1) {
                // Needs no widget, so unlike the delete branch it does not ask whether the context
                // is still there.
                ImageUtil::downloadImages({ url });
            } else if (choice == 2 && guard) {
                SimpleDialogOptions confirm;
                confirm.okText = QStringLiteral("删除");
                confirm.cancelText = QStringLiteral("取消");
                confirm.isDangerous = true;
                // URL and index are captured by value, because this runs only after a second
                // dialog, long after the function has returned.
                confirm.onOk = [todoIndexId, url, index] {
                    DetailFieldSaver::instance().save(todoIndexId, [url, index](Todo &row) {
                        // The index matters when a URL occurs twice: in [a, b, a] with index 2 the
                        // last a goes. If the list has become [b, a], index 2 is out of range and
                        // the first a found is removed; a URL no longer in the list leaves it
                        // unchanged.
                        QStringList list = SubImagesCodec::read(row.subImages);
                        // The image as it was shown; it may have moved if the list changed since.
                        if (index < list.size() && list.at(index) == url) {
                            list.removeAt(index);
                        } else {
                            list.removeOne(url);
                        }
                        row.subImages = SubImagesCodec::write(list);
                    });
                };
                DialogUtil::showSimpleDialog(guard, QStringLiteral("确定要删除这张图片吗？"), QStringLiteral("删除图片"), confirm);
            }
        },
        QStringLiteral("处理图片"), options);
}

} // namespace tarnwick
