#pragma once

#include "core/model/Tag.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

namespace tarnwick {

// The tag picker: a wrapping row of chips, one per live tag in the list's order, then the add
// chip. A tap on a chip takes its tag out of the selection (every copy) or appends it; the owner
// gets the whole new selection after every change. The add chip asks for a new tag and creates
// it, unselected, unless its title is taken.
class TagSelectWidget : public QWidget
{
    Q_OBJECT
public:
    TagSelectWidget(QList<Tag> selection, std::function<void(const QList<Tag> &)> onChanged,
        QWidget *parent = nullptr);

    const QList<Tag> &selection() const { return m_selection; }
    // The tags shown, and where each chip and the add chip are.
    const QList<Tag> &tags() const { return m_tags; }
    QRect chipRect(int index) const;
    QRect addChipRect() const;
    // The text shown instead of the chips while the list cannot be read.
    QString errorText() const { return m_error; }

    // What a tap on chip i does.
    void toggle(int index);
    // What the add chip does.
    void addTag();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The selection after a tap on `tag`.
    static QList<Tag> toggled(const QList<Tag> &selection, const Tag &tag);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    QList<QRect> layoutChips(int width) const;
    QSize chipSize(const Tag &tag) const;

    QList<Tag> m_selection;
    std::function<void(const QList<Tag> &)> m_onChanged;
    QList<Tag> m_tags;
    bool m_loaded = false;
    QString m_error;
};

} // namespace tarnwick
