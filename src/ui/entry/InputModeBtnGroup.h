#pragma once

#include "core/model/CoreDataType.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tarnwick {

class MyTextEditingController;

// One mode button: an icon button that shows its selected icon while selected, in the primary
// colour on the full surface colour; otherwise in the on-surface colour at 80 % on the surface at
// 80 %.
class InputModeBtnWidget : public QAbstractButton
{
    Q_OBJECT
public:
    InputModeBtnWidget(QString iconOff, QString iconOn, QString label, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconOff;
    QString m_iconOn;
    bool m_selected = false;
};

// The entry mode switch: task, memo and note buttons, 8 apart. A press changes the mode (kept
// across restarts) and makes the title controller analyse the title again under the new mode.
class InputModeBtnGroup : public QWidget
{
    Q_OBJECT
public:
    explicit InputModeBtnGroup(MyTextEditingController *controller, QWidget *parent = nullptr);

    InputModeBtnWidget *button(CoreDataType type) const;
    void choose(CoreDataType type);

private:
    void follow();
    QPointer<MyTextEditingController> m_controller;
    InputModeBtnWidget *m_task;
    InputModeBtnWidget *m_memo;
    InputModeBtnWidget *m_note;
};

} // namespace tarnwick
