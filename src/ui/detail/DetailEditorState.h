#pragma once

#include "core/model/TodoWithCategory.h"

#include <QObject>
#include <QPointer>

namespace tarnwick {

class DetailTitleEdit;
class RichTextEdit;

// The editing state of the task and note pages: keeps the title field and the rich-text
// content of the open item saved, and takes in what changes elsewhere.
//
// Every real change is one save of one field (DetailFieldSaver, applied to the row as stored):
// a caret move, a selection or a load saves nothing, because the document's stored form is
// compared with the last one seen. Opening an item never writes it: content that is legacy
// text (or "[]") is shown as text and stored as a document only once the user changes it.
//
// Changes made elsewhere (sync, another page, a history restore) reach the fields while the
// user has not edited that field since the item was opened: the title replaces the field's
// text, the content replaces the document with the caret kept where it was. Taking in is not
// an edit: nothing is written back and later changes from elsewhere keep coming in. Once the
// user has edited a field, the field keeps the user's text; the saves of the other field do
// not touch it, since each save replaces only its own field in the stored row.
class DetailEditorState : public QObject
{
    Q_OBJECT
public:
    DetailEditorState(DetailTitleEdit *title, RichTextEdit *content, bool noteStyles, QObject *parent = nullptr);

    // Every delivery of the open item (the first one, the page's own saves coming back, changes
    // from elsewhere, another item).
    void show(const TodoWithCategory &item);
    // A change of the title field's text.
    void handleTitleChanged(const QString &text);

    const QString &todoIndexId() const { return m_id; }
    bool titleEdited() const { return m_titleEdited; }
    bool contentEdited() const { return m_contentEdited; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

Q_SIGNALS:
    void editingChanged(bool editing);

private:
    void load(const TodoWithCategory &item);
    void replaceContent(const QString &content, bool keepCaret);
    void contentChanged();

    QPointer<DetailTitleEdit> m_title;
    QPointer<RichTextEdit> m_content;
    QString m_id;
    bool m_titleEdited = false;
    bool m_contentEdited = false;
    bool m_editing = false;
    // Set while the state itself changes a field, so the change is not taken for the user's.
    bool m_applying = false;
    // The stored form of the document as last seen (loaded, taken in or saved).
    QString m_lastSeen;
    // The item's stored content and title as last delivered.
    QString m_deliveredContent;
    QString m_deliveredTitle;
    // The title last stored or sent to be stored.
    QString m_titleSent;
};

} // namespace tarnwick
