#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

class TagWrapLayout;

// The live tags as a wrapping row of chips, optionally followed by a chip that adds a tag.
// Nothing is shown while the first list loads (a reload keeps the chips), the error's text when
// loading failed.
class TagPathWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TagPathWidget(bool showAddButton, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void rebuild();
    bool m_showAdd;
    TagWrapLayout *m_wrap;
    QLabel *m_error;
};

} // namespace tarnwick
