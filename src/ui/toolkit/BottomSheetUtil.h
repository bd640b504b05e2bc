#pragma once

#include <QDate>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace tarnwick {

class ModalLayer;
struct Tag;
struct Todo;

// The named arguments of the sheet with a header.
struct CustomSheetOptions
{
    QString title;
    // Label of the OK button; "确定" when empty.
    QString positiveText;
    // When set, the OK ("取消") button is shown; it closes the sheet, then runs this.
    std::function<void()> onPositive;
    std::function<void()> onNegative;
    bool isDangerous = false;
    int paddingTop = 12;
    // Space under the content; the window's bottom inset (none on the desktop) when unset.
    std::optional<int> paddingBottom;
    // Widest the centred form grows on wide windows; 420 when 0.
    double maxWidth = 0;
    // How the content sits across the sheet.
    Qt::Alignment contentAlignment = Qt::AlignHCenter;
};

// The named arguments of the text list sheet.
struct TextListSheetOptions
{
    QString title;
    // A view between the title and the list; it does not close the sheet by itself.
    QWidget *header = nullptr;
    // One icon per item, shown at the right end of its row.
    QList<QIcon> childrenIcon;
    // One label colour per item; an empty function keeps the default.
    QList<std::function<QColor()>> childrenTextColor;
};

// Sheets: a panel that rises from the bottom on small windows (below 768 wide) and a compact
// centred dialog on wider ones, on the nearest modal host of the calling widget. Escape, a
// press outside and (for the rising form) a downward drag close a sheet. As with dialogs,
// every answer arrives through a callback after the sheet has closed; each call returns the
// sheet's layer.
class BottomSheetUtil
{
public:
    // Any content in the responsive container. `onClosed` gets the value the sheet was closed
    // with (content closes it with PageUtil::closePage(widget, value)), invalid otherwise.
    static ModalLayer *showResponsiveBottomDialog(QWidget *context, QWidget *content, double maxWidth = 0,
        std::function<void(const QVariant &)> onClosed = {});

    // Content under a header: "取消" at the left, the title in the middle, OK at the right.
    static ModalLayer *showCustomBottomSheet(
        QWidget *context, QWidget *content, CustomSheetOptions options = {});

    // A list of texts with a "取消" row; choosing an item closes the sheet, then reports its
    // index. "取消" only closes.
    static ModalLayer *showTextListBottomSheet(QWidget *context, const QStringList &items,
        std::function<void(int index)> onSelected, TextListSheetOptions options = {});

    // The same with the caller's views as rows (the sheet takes them).
    static ModalLayer *showListBottomSheet(
        QWidget *context, const QList<QWidget *> &items, std::function<void(int index)> onSelected);

    // A month calendar to pick one date, always rising from the bottom. Weeks start on Sunday;
    // `allowViewSwitch` lets the header switch to months and years. Choosing a date closes the
    // sheet, then reports the date; closing it otherwise reports nothing.
    static ModalLayer *showDateSelectDialog(QWidget *context, bool allowViewSwitch,
        std::optional<QDate> firstMonth, std::function<void(const QDate &)> onSelected,
        std::optional<QDate> selected = std::nullopt);

    // --- Sheets for one task (defined beside their views in ui/entry) ---

    // The tags of a task ("修改标签"): "确定" hands on the tags chosen, the current ones when
    // nothing changed; "取消" runs `onCancel`.
    static ModalLayer *showSelectTaskTags(QWidget *context, std::function<void()> onCancel,
        std::function<void(const QList<Tag> &)> onConfirm, const QList<Tag> &currentTags);
    // The time settings of an existing task: `onChanged` gets the changed copy on confirm, or the
    // copy without date, time, reminders and repeat rule on "清除". The entry panel's pending
    // entry is not touched.
    static ModalLayer *showSelectTaskDateTime(
        QWidget *context, std::function<void(const Todo &)> onChanged, const Todo &todo);
    // One task of the task list as the task page shows it now (the side panel's choice, the list
    // settings), in its groups; a tap on a task closes the sheet, then hands it on. With
    // `showPositiveButton`, "清除" closes it and hands on nothing. Returns at once.
    static void showTodoSelectDialog(QWidget *context, std::function<void(std::optional<Todo>)> onSelected,
        const QString &title = QStringLiteral("关联待办"), bool showPositiveButton = true);
    // The system's picture picker for one picture, scaled down to 512 × 512 at most; nothing is
    // called when the user picked none.
    static void showSingleImageSelectBottomSheet(QWidget *context, std::function<void(const QImage &)> onPicked);
    // The same for several pictures, each at most 4096 × 4096; an empty list when none was picked.
    static void showMultiImageSelectBottomSheet(
        QWidget *context, std::function<void(const QList<QImage> &)> onPicked);
};

} // namespace tarnwick
