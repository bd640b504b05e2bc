#pragma once

#include "core/model/CategoryEntity.h"
#include "core/model/Tag.h"
#include "core/toolkit/DialogGeometry.h"

#include <QDate>
#include <QIcon>
#include <QMargins>
#include <QPoint>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>

class QLineEdit;
class QWidget;

namespace tarnwick {

class ModalLayer;
enum class DateRangePickerView;
struct TodoWithCategory;

// The named arguments of the dialog frame. Empty texts mean the defaults.
struct DialogOptions
{
    QString title;
    QString okText; // "确定"
    QString cancelText; // "取消"
    // When set, an OK (a Cancel) button is shown; it closes the dialog, then runs this.
    std::function<void()> onOk;
    std::function<void()> onCancel;
    // OK in the theme's error colour.
    bool isDangerous = false;
    // Escape and a press outside close the dialog (with the result false).
    bool cancelable = true;
    DialogWidth dialogWidth = DialogWidth::large;
    // Limits of the box that holds title, content and buttons.
    QSizeF minSize { 0, 0 };
    QSizeF maxSize { DialogGeometry::kDefaultMaxWidth, std::numeric_limits<double>::infinity() };
    // Inner padding of that box; default 20 on top (8 when compact), 0 elsewhere.
    std::optional<QMargins> padding;
    // Fill of the dialog; default the theme's surface colour.
    std::function<QColor()> backgroundColor;
    // False leaves the content unwrapped (it scrolls by itself, or never needs to).
    bool wrapContentInScrollView = true;
    // Runs last, after the dialog has gone and after onOk/onCancel: true when OK closed it.
    std::function<void(bool ok)> onClosed;
};

// The named arguments of the confirmation.
struct SimpleDialogOptions
{
    QString okText;
    QString cancelText;
    bool isDangerous = false;
    bool cancelable = true;
    // A fainter second text under the content; none when empty.
    QString subContent;
    std::function<void()> onOk;
    std::function<void()> onCancel;
    std::function<void(bool ok)> onClosed;
};

enum class TextInputKind { text, number, phone };

// The named arguments of the text input dialog.
struct TextFieldDialogOptions
{
    QString hint = QStringLiteral("请输入");
    QString initText;
    // Longest text in UTF-16 units; 0 = no limit. With a limit a counter is shown.
    int limit = 0;
    TextInputKind inputKind = TextInputKind::text;
    // An explanation above the field; hidden when blank.
    QString contentText;
    // Lets OK hand over an empty text; otherwise an empty text shows "输入不能为空" instead.
    bool allowEmpty = false;
    bool cancelable = true;
    std::function<void()> onCancel;
};

// The named arguments of the list of choices.
struct ListDialogOptions
{
    // A view above the list (the picture of an image menu); none by default.
    QWidget *content = nullptr;
    // Items drawn in the error colour.
    QList<int> dangerousIndexList;
    // One icon per item, shown before its text.
    QList<QIcon> leftIcons;
    // The last item on top.
    bool reverse = false;
};

// A chosen category: its id and title.
struct ChosenCategory
{
    QString categoryIndexId;
    QString title;
};

// One entry of a right-click menu: its icon (coloured by the caller) and its label.
struct SecondaryTapDialogItem
{
    QIcon icon;
    QString label;
};

// The named arguments of the single-date dialog.
struct DateSelectDialogOptions
{
    // The page shown first holds this date; today when invalid.
    QDate displayDateTime;
    // The date shown as selected; today when invalid.
    QDate selectDateTime;
    // 1 Monday … 7 Sunday; from the schedule setting "week_start_from" when absent.
    std::optional<int> firstDayOfWeek;
};

// The named arguments of the category dialog.
struct EditCategoryDialogOptions
{
    // The category to edit; none for a new one.
    std::optional<CategoryEntity> thisCategory = std::nullopt;
    // The preset parent of a new category (ignored when editing).
    std::optional<CategoryEntity> initialParentCategory = std::nullopt;
};

// The named arguments of the category choice.
struct CategorySelectDialogOptions
{
    // Offers "收集箱" (no category); without it the tree's own root row "分类" means none.
    bool showInbox = true;
    // Offers "全部", which answers the "all" category.
    bool showAll = false;
    // Runs after "取消".
    std::function<void()> onCancel = {};
};

// A range of days chosen in the range dialog; `end` is invalid when only one day was tapped.
struct DateRangeSelection
{
    QDate start;
    QDate end;
    bool operator==(const DateRangeSelection &) const = default;
};

// How pages ask the user something in a centred modal dialog on the nearest modal host of the
// calling widget (see ModalHost). Every operation returns at once; answers arrive through the
// callbacks, always after the dialog has closed, so a callback can neither keep the dialog open
// nor be called twice. Each returns the dialog's layer, for closing it from code.
//
// Texts are shown as plain text, never as rich text.
class DialogUtil
{
public:
    // Any content under an optional title with optional OK and Cancel buttons.
    static ModalLayer *showCustomDialog(QWidget *context, QWidget *content, DialogOptions options = {});

    // Enter in `field` confirms the dialog `layer` as its OK would; the field takes the focus.
    static void confirmOnEnter(ModalLayer *layer, QLineEdit *field);

    // A confirmation: the text, the optional second text, Cancel and OK (always both).
    static ModalLayer *showSimpleDialog(
        QWidget *context, const QString &content, const QString &title, SimpleDialogOptions options = {});

    // One text field. OK hands the text over exactly as typed (not trimmed).
    static ModalLayer *showTextFieldDialog(QWidget *context, std::function<void(const QString &)> onOk,
        const QString &title, TextFieldDialogOptions options = {});

    // The dangerous confirmation of deleting a task, memo or note ("永久" once it is in the
    // trash). `onResult` gets true when the user confirmed; the caller deletes. Another record
    // type shows nothing and answers false at once (nullptr is returned).
    static ModalLayer *showDeleteConfirmDialog(
        QWidget *context, const TodoWithCategory &item, std::function<void(bool confirmed)> onResult);

    // Choices with a "取消" row; a choice closes the dialog, then `onSelected` gets its index in
    // `items`. "取消" only closes.
    static ModalLayer *showListDialog(QWidget *context, const QStringList &items,
        std::function<void(int index)> onSelected, const QString &title, ListDialogOptions options = {});

    // A picture under a title with Cancel and OK. `image` is an address (loaded only when the
    // address rule allows it for pictures) or the path of a bundled asset ("assets/images/…");
    // nothing outside the bundled assets is read.
    static ModalLayer *showSimpleImageDialog(QWidget *context, const QString &image,
        std::function<void()> onCancel, std::function<void()> onOk, const QString &title);

    // The right-click menu at `globalPos`: entries 40 high, icon, 12 of space, label. Choosing an
    // entry reports its index; dismissing the menu calls nothing.
    static void showSecondaryTapDialog(QWidget *context, const QPoint &globalPos,
        const QList<SecondaryTapDialogItem> &items, std::function<void(int index)> onSelected);

    // --- Pickers (defined beside their views: DialogCellWidget.cpp, …) ---

    // A date on a calendar with lunar dates and holiday badges (1970-01-01 … 2038-01-01). A tap
    // on a day (or, without view navigation, on a month, year or decade of the initial view)
    // closes the dialog, then `onSelected` gets the date (a period's first day). A press outside
    // closes it without a date.
    static ModalLayer *showDateSelectDialog(QWidget *context, bool allowViewNavigation,
        DateRangePickerView initialView, std::function<void(const QDate &)> onSelected,
        DateSelectDialogOptions options = {});

    // A range of days (1970-01-01 … 2038-01-01), with OK and Cancel. OK hands on the last range
    // picked (its end invalid when only one day was tapped), or no selection when the user picked
    // none. Cancel calls nothing.
    static ModalLayer *showDateRangeSelectDialog(QWidget *context, const QDate &start, const QDate &end,
        std::function<void(std::optional<DateRangeSelection>)> onSelected);

    // The category choice "选择分类": the inbox ("收集箱") and the category tree. The choice
    // (nothing = the inbox) reaches `onChosen` after the dialog closed; "取消" calls `onCancel`.
    static ModalLayer *showCategorySelectDialog(QWidget *context,
        std::function<void(std::optional<ChosenCategory>)> onChosen, std::function<void()> onCancel = {});
    // The same with the chosen category highlighted and the whole record handed on (none for
    // the inbox or, without the inbox row, for the tree's root row).
    static ModalLayer *showCategorySelectDialog(QWidget *context, std::optional<CategoryEntity> chosen,
        std::function<void(std::optional<CategoryEntity>)> onSelected, CategorySelectDialogOptions options = {});

    // The colour picker (ColorSelectWidget). OK hands on the last colour chosen, the initial one
    // when nothing changed; Cancel calls nothing. The title is "选择颜色" when empty.
    static ModalLayer *showColorPickerDialog(QWidget *context, const QColor &initial,
        std::function<void(const QColor &)> onOk, const QString &title = {});

    // A tag's title (at most 10 characters) and colour; a new tag when `tag` is none. OK closes
    // the dialog and, with a title, hands on a copy of the tag (or of the empty tag) with the
    // title as typed and the colour text; with no title it shows "输入不能为空" and saves
    // nothing.
    static ModalLayer *showEditTagDialog(QWidget *context, const QString &hint, std::function<void()> onCancel,
        std::function<void(const Tag &)> onSave, const QString &title, std::optional<Tag> tag = std::nullopt);

    // A category's title (at most 20 characters), colour and parent. The parent of an edited
    // category is looked up first; the dialog shows once it is known (not at all when `context`
    // went away meanwhile). A parent that would make a loop, or a move the shared-list rules
    // forbid, is refused with an error card and the old parent kept. OK closes the dialog; with
    // no title it then shows "输入不能为空" and saves nothing.
    static void showEditCategoryDialog(QWidget *context, std::function<void()> onCancel,
        std::function<void(const CategoryEntity &)> onSave, const QString &title,
        EditCategoryDialogOptions options = {});

    // "什么算重要": which of the levels 2 "非常重要", 1 "重要", 0 "不重要" count as important.
    // OK hands on the checked levels without repeats, lowest first; nothing when none is checked.
    static ModalLayer *showImportantLevelsDialog(
        QWidget *context, const QList<int> &levels, std::function<void(const QList<int> &)> onOk);
};

} // namespace tarnwick
