#pragma once

#include "core/model/TodoWithCategory.h"

#include <QObject>
#include <QPointer>

namespace tarnwick {

class DetailFieldFollower;
class DetailTitleEdit;
class RichTextEdit;

// The editing state of the task and note pages: keeps the title field and the rich-text
// content of the open item saved, and takes in what changes elsewhere.
//
// Every real change is one save of one field (DetailFieldSaver, applied to the row as stored):
// a caret move, a selection or a load saves nothing, because the document's stored form is
// compared with the last one seen. Content that is legacy text (or "[]") is shown as text and,
// once the page has been drawn, stored as the document that shows it, so that every reader after
// this one finds a document. Where the user may only read the item (a shared list without the
// write right), nothing is stored and nothing is said: opening an item is no attempt to change it.
//
// Each field shows what is stored (DetailFieldFollower): changes made elsewhere (sync, the
// conflict dialog, another page, a history restore) replace the title's text, or the document
// with the caret kept where it was, unless the user is typing in that very field; then the
// user's text stays and is saved on top. Taking in is not an edit: nothing is written back.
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
    // The page shows no item any more (the detail was closed, or its item is gone): the next
    // item shown, the same one too, is loaded afresh, so that a change the write check refused
    // is not shown again once the item is reopened.
    void leave();

    const QString &todoIndexId() const { return m_id; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

Q_SIGNALS:
    void editingChanged(bool editing);

private:
    void load(const TodoWithCategory &item);
    // Whether `content` was legacy text.
    bool replaceContent(const QString &content, bool keepCaret);
    void convertLegacy(const QString &legacy);
    void contentChanged();

    QPointer<DetailTitleEdit> m_title;
    QPointer<RichTextEdit> m_content;
    DetailFieldFollower *m_titleFollower;
    DetailFieldFollower *m_contentFollower;
    QString m_id;
    bool m_editing = false;
    // Set while the state itself changes a field, so the change is not taken for the user's.
    bool m_applying = false;
    // The stored form of the document as last seen (loaded, taken in or saved).
    QString m_lastSeen;
};

} // namespace tarnwick
