#pragma once

#include "core/model/Summary.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace tarnwick {

class MyAnimatedVisibility;
class MyErrorWidget;
class QuillToolbarWidget;
class RichTextEdit;
class SmallIconButton;
class WeekSummaryStream;

// The rich-text summary of one week, saved on every change of the document (no save button;
// closing saves nothing more). The formatting toolbar replaces the bottom bar while the user
// edits; pictures chosen in it are uploaded and inserted into the text.
//
// The stored summary is put into the editor when the page first gets it and when the week's
// summary becomes another one (a download brought a different summary, or it was deleted).
// Changes of the summary shown (another device's edit, the page's own saves coming back) never
// replace what the user is typing; nor does the summary that the page's own first save created.
class WeekSummaryDetailPage : public QWidget
{
    Q_OBJECT
public:
    explicit WeekSummaryDetailPage(const QDateTime &weekStart, QWidget *parent = nullptr);
    ~WeekSummaryDetailPage() override;

    // The week's first day at local midnight.
    const QDateTime &weekStart() const { return m_weekStart; }
    // "5月12日 - 5月18日".
    static QString weekRangeText(const QDate &firstDay);
    // The number of characters the bottom bar counts: the plain text without the white space
    // at either end, in UTF-16 units.
    int characterCount() const;
    RichTextEdit *editor() const { return m_editor; }
    bool isToolbarShown() const { return m_toolbarShown; }
    bool isLoaded() const { return m_loaded; }
    const std::optional<Summary> &shownSummary() const { return m_applied; }

    // The delete button's step: asks, then deletes the summary and closes the page.
    void confirmDelete();
    // The toolbar's image step: picks pictures, uploads them and inserts them at the caret.
    void insertImages();

private:
    void follow();
    void applySummary(const std::optional<Summary> &value);
    void documentChanged();
    void refreshChrome();
    void setToolbarShown(bool shown);
    QCoro::Task<void> save(QString json);
    QCoro::Task<void> deleteShown(Summary summary);

    QDateTime m_weekStart;
    std::unique_ptr<WeekSummaryStream> m_stream;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_errorBox;
    MyErrorWidget *m_error = nullptr;
    QWidget *m_content;
    RichTextEdit *m_editor;
    QuillToolbarWidget *m_toolbar;
    MyAnimatedVisibility *m_toolbarBox;
    MyAnimatedVisibility *m_bottomBox;
    QLabel *m_created;
    QLabel *m_count;
    SmallIconButton *m_delete;

    bool m_toolbarShown = false;
    bool m_loaded = false;
    bool m_applying = false;
    std::optional<Summary> m_applied;
    std::optional<QString> m_lastJson;
    // The documents this page sent to be saved since the editor was last filled from storage:
    // a stored summary holding one of them is the page's own save coming back.
    QSet<QString> m_sent;
};

} // namespace tarnwick
