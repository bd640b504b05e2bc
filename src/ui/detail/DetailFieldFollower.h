#pragma once

#include "core/model/Todo.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tarnwick {

class DetailTitleEdit;

// Keeps one text field of a detail page in step with the stored row of the open item.
//
// The field shows what is stored, except while the user is typing in it (it has the focus and
// the user changed it since it got it): then the user's text wins, and a value stored meanwhile
// by sync, the conflict dialog or another page gets the field's text saved on top of it, so that
// the page and the store never disagree for longer than a save.
//
// The field's own saves are told from changes made elsewhere: while one is on its way the
// deliveries of the row are not compared (they may hold an older value of this very field), and
// once the last one is stored the row is read again and compared then. A delivery whose value of
// the field did not change since the last comparison changes nothing: a save the write check
// refused leaves the typed text in the field until the stored value changes.
class DetailFieldFollower : public QObject
{
    Q_OBJECT
public:
    struct Field
    {
        // The editor; its focus tells whether the user is typing.
        QWidget *editor = nullptr;
        // The field's value in a row.
        std::function<QString(const Todo &)> read;
        // Puts a value into a row.
        std::function<void(Todo &, const QString &)> write;
        // What the field holds, in the stored form.
        std::function<QString()> shown;
        // Whether the field shows the stored value (a stored form may differ in spelling only).
        std::function<bool(const QString &stored)> shows;
        // Shows a stored value in the field; this is no edit.
        std::function<void(const QString &stored)> takeIn;
    };

    DetailFieldFollower(Field field, QObject *parent = nullptr);
    // A plain-text field showing the text member `member` of the row as it is.
    static Field plainText(DetailTitleEdit *edit, QString Todo::*member);

    // Another item is shown, as `row` holds it; the saves of the item before no longer count.
    void load(const Todo &row);
    // The user changed the field to `value` (stored form): it is saved.
    void edited(const QString &value);
    // A delivery of the open item's row.
    void delivered(const Todo &row);
    // Whether the user is typing in the field.
    bool typing() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save(const QString &value);
    void compare(const Todo &row);

    Field m_field;
    QString m_id;
    // Counts the items loaded, so that the answers of an item's saves and reads are told from
    // those of the item shown now.
    quint64 m_load = 0;
    int m_saving = 0;
    bool m_typed = false;
    // The stored value as last compared.
    QString m_stored;
};

} // namespace tarnwick
