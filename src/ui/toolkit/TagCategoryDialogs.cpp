// The tag, category and importance dialogs of DialogUtil.
#include "ui/toolkit/DialogUtil.h"

#include "ui/toolkit/HarmonyRectangleBorder.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/LogUtil.h"
#include "core/categories/CategoryService.h"
#include "core/toolkit/CategoryParentPick.h"
#include "core/toolkit/ColorPickerRule.h"
#include "core/toolkit/ColorUtil.h"
#include "core/toolkit/GenerateUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// Both limits count UTF-16 units, as QString::size() does, so a character outside the basic plane,
// such as many emoji, uses up two.
constexpr int kTagTitleLimit = 10;
constexpr int kCategoryTitleLimit = 20;

// The filled circle that shows the colour text and opens the colour picker.
class ColorCircle : public QAbstractButton
{
public:
    // The circle shares the colour string with the picker's answer and the dialog's OK handler.
    // One write to the string therefore reaches both the next paint and the saved result.
    ColorCircle(std::shared_ptr<QString> colorText, QWidget *parent)
        : QAbstractButton(parent)
        , m_colorText(std::move(colorText))
    {
        setObjectName(QStringLiteral("colorCircle"));
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorUtil::fromColorText(*m_colorText));
        // Inset by 2 on each side: the circle is 28 pixels across, while the clickable area stays
        // 32.
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }

private:
    std::shared_ptr<QString> m_colorText;
};

QLabel *titleSmall(const QString &text, QWidget *parent)
{
    QLabel *label
        = TT::label(text, &ThemeData::titleSmall, [] { return TT::color(TT::scheme().onSurface); }, parent);
    label->setWordWrap(false);
    return label;
}

// "标签颜色：" and the circle; a tap on the circle opens the picker and redraws with its answer.
QHBoxLayout *colorRow(const QString &label, std::shared_ptr<QString> colorText, QWidget *body)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(titleSmall(label, body));
    auto *circle = new ColorCircle(colorText, body);
    row->addWidget(circle);
    row->addStretch(1);
    QObject::connect(circle, &QAbstractButton::clicked, circle, [circle, colorText] {
        // The picker may answer after the circle has been destroyed. The shared string can still
        // be written then, and only the repaint is skipped.
        QPointer<ColorCircle> guard(circle);
        DialogUtil::showColorPickerDialog(circle, ColorUtil::fromColorText(*colorText),
            [guard, colorText](const QColor &chosen) {
                *colorText = ColorPickerRule::colorText(chosen.rgba());
                if (guard) {
                    guard->update();
                }
            });
    });
    return row;
}

// The title box: a borderless field on the surface-variant fill with its counter.
QLineEdit *titleBox(const QString &initial, const QString &hint, int limit, QVBoxLayout *column, QWidget *body)
{
    auto *box = new SurfaceFrame(HarmonyRectangleBorder(12), [] {
        // Read inside the callback, so the fill follows the current scheme; a surfaceVariant that
        // tests false gives way to surface.
        const ColorScheme &s = TT::scheme();
        return TT::color(s.surfaceVariant ? s.surfaceVariant : s.surface);
    }, body);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 4, 16, 4);
    auto *field = new QLineEdit(box);
    field->setObjectName(QStringLiteral("titleField"));
    field->setFrame(false);
    // The limit holds for text set from code as well as typed text, so the initial title is cut to
    // it: with a limit of 20, a title of 25 units opens with 20 and the counter reads 20/20.
    field->setMaxLength(limit);
    field->setText(initial);
    field->setPlaceholderText(hint);
    TT::styleFieldInBox(field);
    row->addWidget(field, 1);
    QLabel *counter = TT::label(
        QString(), &ThemeData::labelLarge, [] { return TT::color(TT::scheme().onSurfaceVariant); }, box);
    counter->setObjectName(QStringLiteral("titleCounter"));
    counter->setWordWrap(false);
    const auto count = [counter, field, limit] {
        counter->setText(QStringLiteral("%1/%2").arg(field->text().size()).arg(limit));
    };
    // Called once by hand because the initial text was set before the signal is connected; without
    // it the counter would stay blank until the first edit.
    count();
    QObject::connect(field, &QLineEdit::textChanged, counter, count);
    row->addWidget(counter);
    column->addWidget(box);
    return field;
}

// The dialog's OK runs with the title as typed only when there is one: OK always closes the
// dialog first, so an empty title is told after it has gone and nothing is saved.
bool titleGiven(const QString &title)
{
    // The text is tested as typed, with no trimming, so a title made of spaces counts as given.
    if (title.isEmpty()) {
        ToastUtil::showError(QStringLiteral("输入不能为空"));
        return false;
    }
    return true;
}

// Returns the body without a parent and passes its column back through the pointer, which must not
// be null. Callers fill the column and then hand the body to showCustomDialog().
QWidget *dialogBody(QVBoxLayout **column)
{
    auto *body = new QWidget;
    *column = new QVBoxLayout(body);
    (*column)->setContentsMargins(20, 0, 20, 0);
    (*column)->setSpacing(0);
    (*column)->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return body;
}

// What the category dialog holds while it is open.
struct CategoryDraft
{
    // Empty when a new category is being made. It is passed to the parent check, which needs to
    // know which category the new parent is for.
    std::optional<CategoryEntity> edited;
    // The parent's id, kept even when its record could not be read.
    QString parentId;
    // The parent's title; none when the parent's record could not be read.
    std::optional<QString> parentTitle;
    // True from the moment a pick is handed over until its check has ended. The chip ignores
    // clicks meanwhile, so no further pick can be started from it while a verdict is pending.
    bool picking = false;
};

// The id alone decides whether there is a parent. An empty id reads as none; an id without a title
// gets the not-found text, so a parent that could not be read is not mistaken for no parent.
QString parentChipText(const CategoryDraft &d)
{
    if (d.parentId.isEmpty()) {
        return QStringLiteral("无");
    }
    return d.parentTitle.value_or(QStringLiteral("未找到的分类"));
}

// Has the pick judged asynchronously and writes it to the draft only when it is accepted; a
// refusal or an exception shows an error and leaves the old parent in place. The parameters are
// taken by value because the coroutine can outlive its caller's scope, and the shared draft keeps
// the writes valid even if the dialog closes during the wait.
QCoro::Task<void> applyParentPick(
    std::shared_ptr<CategoryDraft> draft, std::optional<CategoryEntity> picked, QPointer<TextButton> chip)
{
    CategoryParentPick verdict;
    try {
        verdict = co_await CategoryParentPick::decide(draft->edited, draft->parentId, picked);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("checking a category parent failed: ") + QString::fromUtf8(e.what()));
        // Only the error text is set. Reporting it through the refusal branch below relies on a
        // default-constructed CategoryParentPick not being accepted.
        verdict.error = QStringLiteral("操作失败，请重试");
    }
    // Cleared before the verdict is looked at, so a refused pick unlocks the chip just as an
    // accepted one does.
    draft->picking = false;
    if (!verdict.accepted) {
        ToastUtil::showError(verdict.error);
        co_return;
    }
    // An accepted verdict without a parent means the top level: the id becomes empty, the title is
    // dropped, and the chip then shows the text for no parent.
    draft->parentId = verdict.parent ? verdict.parent->categoryIndexId : QString();
    draft->parentTitle = verdict.parent ? std::optional<QString>(verdict.parent->title) : std::nullopt;
    // The chip may have been destroyed during the wait, while the draft is still there. When it
    // remains, its new text can have another width, so the layout is told to measure it again.
    if (chip) {
        chip->setText(parentChipText(*draft));
        chip->updateGeometry();
    }
}

// Builds the dialog from a draft whose parent has already been looked up. The controls change the
// shared draft, the shared colour string and the title field; OK puts these three onto a copy of
// the original entity, so the other fields keep their values. The parent pick has its own dialog
// and saves nothing by itself.
void showCategoryDialogNow(QWidget *context, std::shared_ptr<CategoryDraft> draft, std::function<void()> onCancel,
    std::function<void(const CategoryEntity &)> onSave, const QString &title)
{
    const CategoryEntity base = draft->edited.value_or(CategoryEntity {});
    auto colorText = std::make_shared<QString>(base.color);
    // A category without a colour gets a generated one now, before the circle is built, so the
    // colour on show is the one OK saves.
    if (colorText->isEmpty()) {
        *colorText = GenerateUtil::generateCategoryColorStr();
    }
    QVBoxLayout *column = nullptr;
    QWidget *body = dialogBody(&column);
    column->addLayout(colorRow(QStringLiteral("分类颜色："), colorText, body));
    column->addSpacing(8);
    QLineEdit *field = titleBox(base.title, QStringLiteral("请输入分类名称"), kCategoryTitleLimit, column, body);
    column->addSpacing(16);
    QLabel *tip = TT::label(QStringLiteral("Tips：分类建议不超过两层，非排他性分类尽量替换成标签。"),
        &ThemeData::bodySmall, [] { return TT::color(TT::scheme().onSurface, 0.5); }, body);
    tip->setContentsMargins(8, 0, 0, 0);
    column->addWidget(tip);
    column->addSpacing(16);
    auto *parentRow = new QHBoxLayout;
    parentRow->setContentsMargins(8, 0, 0, 0);
    parentRow->setSpacing(0);
    parentRow->addWidget(titleSmall(QStringLiteral("上级分类："), body));
    auto *chip = new TextButton(
        parentChipText(*draft), [] { return TT::color(TT::scheme().onPrimary); }, &ThemeData::bodyMedium, body);
    chip->setObjectName(QStringLiteral("parentChip"));
    chip->setPadding(QMargins(8, 4, 8, 4));
    chip->setRadius(6);
    // Qt must not fill the chip's own background, or it would cover the primary colour that the
    // holder paints behind it.
    chip->setAutoFillBackground(false);
    // The chip's fill: the primary colour behind the button's own label.
    auto *chipHolder = new SurfaceFrame(HarmonyRectangleBorder(6), [] { return TT::color(TT::scheme().primary); }, body);
    auto *chipLayout = new QHBoxLayout(chipHolder);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    chip->setParent(chipHolder);
    chipLayout->addWidget(chip);
    parentRow->addWidget(chipHolder);
    parentRow->addStretch(1);
    column->addLayout(parentRow);

    QPointer<QLineEdit> guardField(field);
    DialogOptions o;
    o.title = title;
    o.dialogWidth = DialogWidth::medium;
    // A missing callback is replaced by one that does nothing, so the options carry a callable
    // onCancel either way.
    o.onCancel = onCancel ? std::move(onCancel) : [] {};
    // OK closes the dialog before this runs, so the handler holds copies, shared pointers and a
    // guarded field instead of plain widget pointers. If the field has gone, the title is empty
    // and titleGiven() turns the save down. The parent and colour are read here, not when the
    // dialog is built, to include the latest picks.
    o.onOk = [draft, colorText, guardField, base, onSave] {
        CategoryEntity result = base;
        result.parentIndexId = draft->parentId;
        result.color = *colorText;
        result.title = guardField ? guardField->text() : QString();
        if (titleGiven(result.title) && onSave) {
            onSave(result);
        }
    };
    ModalLayer *layer = DialogUtil::showCustomDialog(context, body, std::move(o));
    // Comes last because it needs the layer that showCustomDialog() returns.
    DialogUtil::confirmOnEnter(layer, field);

    QPointer<TextButton> guardChip(chip);
    QObject::connect(chip, &QAbstractButton::clicked, chip, [chip, guardChip, draft] {
        if (draft->picking) {
            return;
        }
        // The selector takes a whole entity, but the draft holds only an id and perhaps a title,
        // so a partial one is put together. With an unread parent the title is empty and the id
        // still identifies it; with no parent, nothing is passed.
        std::optional<CategoryEntity> current;
        if (!draft->parentId.isEmpty()) {
            CategoryEntity shown;
            shown.categoryIndexId = draft->parentId;
            shown.title = draft->parentTitle.value_or(QString());
            current = shown;
        }
        CategorySelectDialogOptions pick;
        pick.showInbox = false;
        pick.onCancel = [] {};
        DialogUtil::showCategorySelectDialog(chip, current,
            [guardChip, draft](std::optional<CategoryEntity> picked) {
                // Must be set before the coroutine is called. A QCoro task starts running at once,
                // so a check that finished without suspending would clear the flag first, and
                // setting it afterwards would leave the chip locked. The returned task is dropped;
                // the coroutine runs on without it.
                draft->picking = true;
                applyParentPick(draft, std::move(picked), guardChip);
            },
            std::move(pick));
    });
}

// Settles the parent first and shows the dialog afterwards. Only editing a category that has a
// parent has to wait for a read; the other cases reach the dialog without suspending. When a
// category is being edited, initialParentCategory is ignored. The arguments are taken by value so
// that they survive the suspension.
QCoro::Task<void> openCategoryDialog(QPointer<QWidget> context, std::function<void()> onCancel,
    std::function<void(const CategoryEntity &)> onSave, QString title, EditCategoryDialogOptions options)
{
    auto draft = std::make_shared<CategoryDraft>();
    draft->edited = options.thisCategory;
    if (options.thisCategory) {
        draft->parentId = options.thisCategory->parentIndexId;
        if (!draft->parentId.isEmpty()) {
            // A parent that cannot be read (not synced yet, or the read failed) stays the parent:
            // saving must not move the category to the top level behind the user's back.
            try {
                const std::optional<CategoryEntity> parent
                    = co_await CategoryService::instance().getCategoryWithIndexId(draft->parentId);
                if (parent) {
                    draft->parentTitle = parent->title;
                }
            } catch (const std::exception &e) {
                LogUtil::e(QStringLiteral("reading a category's parent failed: ") + QString::fromUtf8(e.what()));
            }
        }
    } else if (options.initialParentCategory) {
        draft->parentId = options.initialParentCategory->categoryIndexId;
        draft->parentTitle = options.initialParentCategory->title;
    }
    // The widget may have been destroyed during the read. The dialog is then never opened, and
    // neither callback runs.
    if (!context) {
        co_return;
    }
    showCategoryDialogNow(context, draft, std::move(onCancel), std::move(onSave), title);
}
} // namespace

// Unlike the category dialog this one has no parent to look up, so it opens at once and can return
// its layer. An existing tag is copied and only its title and colour are replaced on OK, which
// leaves its identity as it was; without a tag the copy starts from a default one.
ModalLayer *DialogUtil::showEditTagDialog(QWidget *context, const QString &hint, std::function<void()> onCancel,
    std::function<void(const Tag &)> onSave, const QString &title, std::optional<Tag> tag)
{
    const Tag base = tag.value_or(Tag {});
    auto colorText = std::make_shared<QString>(base.color);
    if (colorText->isEmpty()) {
        *colorText = GenerateUtil::generateCategoryColorStr();
    }
    QVBoxLayout *column = nullptr;
    QWidget *body = dialogBody(&column);
    column->addLayout(colorRow(QStringLiteral("标签颜色："), colorText, body));
    column->addSpacing(8);
    QLineEdit *field = titleBox(base.title, hint, kTagTitleLimit, column, body);
    QPointer<QLineEdit> guardField(field);
    DialogOptions o;
    o.title = title;
    o.dialogWidth = DialogWidth::medium;
    o.onCancel = onCancel ? std::move(onCancel) : [] {};
    // Runs once the dialog is closed, hence the guarded field: if it has gone, the empty title is
    // refused and onSave is not called.
    o.onOk = [base, colorText, guardField, onSave] {
        Tag result = base;
        result.title = guardField ? guardField->text() : QString();
        result.color = *colorText;
        if (titleGiven(result.title) && onSave) {
            onSave(result);
        }
    };
    ModalLayer *layer = showCustomDialog(context, body, std::move(o));
    DialogUtil::confirmOnEnter(layer, field);
    return layer;
}

// Returns before the dialog necessarily exists, since the parent may have to be read first; this
// is why there is no layer to give back. The dropped task keeps running, and the guarded context
// covers a widget that is destroyed meanwhile.
void DialogUtil::showEditCategoryDialog(QWidget *context, std::function<void()> onCancel,
    std::function<void(const CategoryEntity &)> onSave, const QString &title, EditCategoryDialogOptions options)
{
    openCategoryDialog(QPointer<QWidget>(context), std::move(onCancel), std::move(onSave), title, std::move(options));
}

// The check boxes edit a shared copy, so the caller's list stays untouched and a cancel simply
// drops the changes. A level in the input other than 0, 1 or 2 has no box here and is passed on as
// it came.
ModalLayer *DialogUtil::showImportantLevelsDialog(
    QWidget *context, const QList<int> &levels, std::function<void(const QList<int> &)> onOk)
{
    auto working = std::make_shared<QList<int>>(levels);
    QVBoxLayout *column = nullptr;
    QWidget *body = dialogBody(&column);
    const std::pair<int, const char *> rows[] = { { 2, "非常重要" }, { 1, "重要" }, { 0, "不重要" } };
    for (const auto &[level, text] : rows) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(8, 0, 0, 0);
        QLabel *label = TT::label(QString::fromUtf8(text), &ThemeData::bodyMedium,
            [] { return TT::color(TT::scheme().onSurface); }, body);
        row->addWidget(label, 1);
        auto *check = new QCheckBox(body);
        check->setObjectName(QStringLiteral("importance%1").arg(level));
        // Set before the signal is connected, so the initial ticks do not run the handler.
        check->setChecked(working->contains(level));
        const int l = level;
        QObject::connect(check, &QCheckBox::toggled, check, [working, l](bool on) {
            if (on && !working->contains(l)) {
                working->append(l);
            } else if (!on) {
                // The caller's list may hold a level twice; removing a single entry would leave
                // the level in the result although its box is clear.
                working->removeAll(l);
            }
        });
        row->addWidget(check);
        column->addLayout(row);
    }
    DialogOptions o;
    o.title = QStringLiteral("什么算重要");
    o.dialogWidth = DialogWidth::large;
    o.onCancel = [] {};
    o.onOk = [working, onOk] {
        // With nothing left in the list OK does nothing, so onOk never receives an empty list.
        if (working->isEmpty() || !onOk) {
            return;
        }
        // Entries stand in the order they came or were ticked. Sorting has to come first because
        // std::unique drops only equal neighbours: {2, 0, 2} becomes {0, 2, 2} and then {0, 2}.
        QList<int> out = *working;
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        onOk(out);
    };
    return showCustomDialog(context, body, std::move(o));
}

} // namespace tarnwick
