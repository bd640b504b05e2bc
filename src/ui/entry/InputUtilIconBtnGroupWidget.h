#pragma once

#include "core/categories/StreamState.h"
#include "core/model/CategoryEntity.h"
#include "core/model/Todo.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace tarnwick {

class AnchorController;
class AssignedToChip;
class MyAnimatedVisibility;
class MyTextEditingController;
template <typename T> class LiveQuery;

// One toolbar control: a compact 36 button showing an icon in a state colour, or a chip.
class InputUtilIconBtnWidget : public QAbstractButton
{
    Q_OBJECT
public:
    explicit InputUtilIconBtnWidget(QString label, QWidget *parent = nullptr);
    void setIcon(const QString &name, const QColor &colour);
    QString iconName() const { return m_icon; }
    QColor iconColour() const { return m_colour; }
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QColor m_colour;
};

// What the date chip shows for an entry (see InputUtilIconBtnGroupWidget::dateChipText).
struct DateChipText
{
    int kind = 4;
    QString line1;
    QString line2;
    bool expired = false;
    bool operator==(const DateChipText &) const = default;
};

// The entry panel's toolbar under the description: date chip, assignee, priority, pin, tag and
// category controls. Each writes its choice into the pending entry at once.
class InputUtilIconBtnGroupWidget : public QWidget
{
    Q_OBJECT
public:
    struct Flags
    {
        bool showPin = true;
        bool showDate = true;
        bool showTags = true;
        bool showPriority = true;
        bool showCategory = true;
        bool showAssignee = true;
    };

    InputUtilIconBtnGroupWidget(MyTextEditingController *controller, QWidget *parent = nullptr);
    ~InputUtilIconBtnGroupWidget() override;

    void setFlags(Flags flags);
    // The tag titles the title holds now (from the panel).
    void setTagNames(const QStringList &names);

    // The two lines of the date chip and its case (0 period within a day, 1 period over days,
    // 2 relative hint, 3 time under the date, 4 date only).
    static DateChipText dateChipText(const Todo &todo);
    static QString priorityText(qint64 level);

    // The controls' actions, as their presses run them.
    void editDateTime();
    void dismissRecognisedPhrase();
    void pressAssignee();
    void openPriorityPopup();
    void choosePriority(qint64 level);
    void togglePin();
    void pressTag();
    void openCategoryPopup();
    void chooseCategory(const std::optional<CategoryEntity> &category);

    // State for tests and screenshots.
    QString rootCategoryId() const { return m_rootId; }
    bool isShared() const;
    QWidget *dateControl() const { return m_dateHost; }
    QWidget *assigneeControl() const { return m_assignee; }
    // How the date, assignee, priority, pin and tag controls appear and disappear.
    QList<MyAnimatedVisibility *> appearingControls() const
    {
        return { m_dateBox, m_assigneeBox, m_priorityBox, m_pinBox, m_tagBox };
    }
    static constexpr int kAppearMs = 300;
    QString categoryText() const;
    bool isCategoryPopupOpen() const;
    bool isPriorityPopupOpen() const;

private:
    MyAnimatedVisibility *appearing(QWidget *control);
    void follow();
    void followCategory();
    void lookUpRoot(const QString &effectiveId);

    QPointer<MyTextEditingController> m_controller;
    Flags m_flags;
    QStringList m_tagNames;
    QWidget *m_dateHost;
    InputUtilIconBtnWidget *m_dateIcon;
    QAbstractButton *m_dateChip;
    QLabel *m_dateIconLabel;
    QLabel *m_dateLine1;
    QLabel *m_dateLine2;
    QAbstractButton *m_dismiss;
    QWidget *m_assignee;
    InputUtilIconBtnWidget *m_assigneeIcon;
    AssignedToChip *m_assigneeChip;
    InputUtilIconBtnWidget *m_priority;
    InputUtilIconBtnWidget *m_pin;
    InputUtilIconBtnWidget *m_tag;
    MyAnimatedVisibility *m_dateBox;
    MyAnimatedVisibility *m_assigneeBox;
    MyAnimatedVisibility *m_priorityBox;
    MyAnimatedVisibility *m_pinBox;
    MyAnimatedVisibility *m_tagBox;
    QWidget *m_categoryHost;
    QAbstractButton *m_category;
    QLabel *m_categoryLabel;
    QLabel *m_categoryArrow;
    AnchorController *m_priorityPopup;
    AnchorController *m_categoryPopup;
    // The selected category's record, followed live.
    std::unique_ptr<LiveQuery<std::optional<CategoryEntity>>> m_categoryQuery;
    QString m_watchedCategoryId;
    std::optional<CategoryEntity> m_category_;
    QString m_effectiveId;
    QString m_rootId;
    quint64 m_lookup = 0;
    // The root of the current category is being looked up (m_rootId is empty meanwhile).
    bool m_rootPending = false;
    // The assignee button was pressed during that look-up.
    bool m_assigneeAfterLookup = false;
    // Set by a category choice: the root the assignee belongs to, checked when the new root is
    // known.
    std::optional<QString> m_assigneeRoot;
};

} // namespace tarnwick
