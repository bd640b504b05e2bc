#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>

class QTextEdit;
class QWidget;

namespace tarnwick {

// The image actions the detail pages share: picking and uploading pictures, the attached
// images of an item (`subImages`), the gallery and the options of one image. Saves go through
// DetailFieldSaver, so they apply to the row as stored when they are written (an upload may
// take long; edits made meanwhile survive).
class DetailImageActions
{
public:
    // Lets the user pick picture files; hands their paths on (nothing when cancelled).
    using Picker = std::function<void(QWidget *context, std::function<void(QStringList paths)> picked)>;
    // Uploads the files and yields the addresses of those that arrived.
    using Uploader = std::function<QCoro::Task<QStringList>(QStringList paths)>;

    // Picks files and uploads them; `done` gets the uploaded addresses (only called when there
    // are some, and only while `context` lives).
    static void pickAndUpload(QWidget *context, std::function<void(QStringList urls)> done);

    // Picks and uploads pictures and inserts them as image embeds at the editor's caret.
    static void pickAndInsert(QWidget *context, QTextEdit *editor);
    // Picks, uploads and attaches images to the item.
    static void addSubImages(QWidget *context, const QString &todoIndexId);
    // Adds images after the item's attached ones.
    static void appendSubImages(const QString &todoIndexId, const QStringList &urls);
    // Stores the item's attached images as `urls` ("[]" for none).
    static void storeSubImages(const QString &todoIndexId, const QStringList &urls);
    // Opens the gallery at `index`; when it comes back with a list of another length, that list
    // is stored.
    static void openGallery(QWidget *context, const QString &todoIndexId, const QStringList &urls, int index);
    // "处理图片": share, download or delete (after a confirmation) the image at `index`.
    static void showImageOptions(QWidget *context, const QString &todoIndexId, const QStringList &urls, int index);

    // Tests replace the file dialog and the upload; an empty function restores the real one.
    static void setPicker(Picker picker);
    static void setUploader(Uploader uploader);
};

} // namespace tarnwick
