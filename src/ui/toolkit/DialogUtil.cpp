/*
 * Puts content on a titled surface with optional buttons, shows it as a layer of the nearest modal
 * host and turns the layer's close result into callbacks. The confirmation, text field, list and
 * image dialogs build a body widget and hand it to showCustomDialog, which frames, places and
 * pushes it. Buttons don't call the caller's functions themselves: they close the layer with a
 * QVariant, and the handler set on the layer reads its type, bool for OK or Cancel, int for a list
 * choice. The right-click menu stands apart as a plain QMenu without the host.
 */
#include "ui/toolkit/DialogUtil.h"

#include "core/model/TodoWithCategory.h"
#include "core/shell/Translations.h"
#include "core/toolkit/ToastUtil.h"
#include "ui/toolkit/FitScrollArea.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/SurfaceFrame.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

// The body of every dialog: title, content and buttons on the rounded surface.
SurfaceFrame *buildFrame(QWidget *content, const DialogOptions &o, bool compact)
{
    // Colours are passed as functions, not values, so the surface can ask for the current theme's
    // colour whenever it needs one.
    auto fill = o.backgroundColor ? o.backgroundColor : [] { return TT::color(TT::scheme().surface); };
    auto *frame = new SurfaceFrame(HarmonyRectangleBorder(16), fill);
    frame->setObjectName(QStringLiteral("dialogFrame"));
    auto *column = new QVBoxLayout(frame);
    column->setSpacing(0);
    column->setContentsMargins(o.padding.value_or(QMargins(0, compact ? 8 : 20, 0, 0)));
    if (!o.title.isEmpty()) {
        QLabel *title = TT::label(
            o.title, &ThemeData::titleMedium, [] { return TT::color(TT::scheme().onSurface); }, frame, 700);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setAlignment(Qt::AlignHCenter);
        title->setContentsMargins(20, 0, 20, 0);
        column->addWidget(title);
        column->addSpacing(compact ? 8 : 16);
    }
    // Only the content goes into the scroll area; title and button row are siblings in the column,
    // so they stay in view while long content scrolls. The stretch of 1 gives spare height to the
    // content.
    if (o.wrapContentInScrollView) {
        column->addWidget(new FitScrollArea(content, frame), 1);
    } else {
        column->addWidget(content, 1);
    }
    // The callbacks double as switches: a button exists only when its function is set. Callers
    // that want a button without an action must pass an empty lambda.
    if (o.onOk || o.onCancel) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, compact ? 0 : 16, 12, compact ? 0 : 8);
        row->setSpacing(4);
        row->addStretch(1);
        if (o.onCancel) {
            auto *cancel = new TextButton((o.cancelText.isEmpty() ? t().cancel : o.cancelText).toUpper(),
                [] { return TT::color(TT::scheme().onSurfaceVariant); }, &ThemeData::titleSmall, frame);
            cancel->setObjectName(QStringLiteral("dialogCancel"));
            // The click carries just the answer false; onCancel itself runs later, from the close
            // handler in showCustomDialog. Calling it here as well would run it twice.
            QObject::connect(
                cancel, &QAbstractButton::clicked, frame, [cancel] { ModalLayer::dismissEnclosing(cancel, false); });
            row->addWidget(cancel);
        }
        if (o.onOk) {
            // Copied because the colour function outlives this call, while `o` is a reference to
            // the caller's options.
            const bool danger = o.isDangerous;
            auto *ok = new TextButton((o.okText.isEmpty() ? t().confirm : o.okText).toUpper(),
                [danger] { return TT::color(danger ? TT::data().paint.errorText : TT::data().paint.accentText); },
                &ThemeData::titleSmall, frame);
            ok->setObjectName(QStringLiteral("dialogOk"));
            QObject::connect(ok, &QAbstractButton::clicked, frame, [ok] { ModalLayer::dismissEnclosing(ok, true); });
            row->addWidget(ok);
        }
        column->addLayout(row);
    }
    return frame;
}

QLabel *bodyLabel(const QString &text, QWidget *parent)
{
    return TT::label(
        text, &ThemeData::bodyMedium, [] { return TT::color(TT::scheme().onSurface); }, parent);
}
} // namespace

// Frames the content, pushes it on the host found from `context` and translates the close result.
// With no host, `content` is deleted, nullptr is returned and none of the callbacks run, so after
// a null result callers must not touch widgets they put inside `content`.
ModalLayer *DialogUtil::showCustomDialog(QWidget *context, QWidget *content, DialogOptions o)
{
    ModalHost *host = ModalHost::of(context);
    if (!host) {
        delete content;
        return nullptr;
    }
    // Decided once from the window size at opening: the spacing chosen in buildFrame stays as it
    // is even if the window is resized later.
    const bool compact = DialogGeometry::isCompact(host->window()->size());
    SurfaceFrame *frame = buildFrame(content, o, compact);
    // The placing function is kept by the layer's options, so it watches the frame through a
    // QPointer and answers an empty rectangle once the frame is gone.
    QPointer<SurfaceFrame> guardFrame(frame);

    ModalHost::Options options;
    options.dismissible = o.cancelable;
    options.place = [guardFrame, o](const QSize &window) -> QRect {
        if (!guardFrame) {
            return QRect();
        }
        const QSizeF win(window);
        const QMarginsF margins = DialogGeometry::frameMargins(win, o.dialogWidth);
        // With a finite maximum the dialog asks for that full width and lets frameBoxSize cut it
        // to the window; with an infinite one it asks for the width the content prefers.
        const double wanted
            = std::isinf(o.maxSize.width()) ? guardFrame->sizeHint().width() : o.maxSize.width();
        const double w
            = DialogGeometry::frameBoxSize(win, margins, { wanted, 0 }, o.minSize, o.maxSize).width();
        // Height comes second because wrapped text needs more lines in a narrower box: the final
        // width `w` must be known before the preferred height can be measured.
        const double h = DialogGeometry::frameBoxSize(
            win, margins, { w, double(preferredHeight(guardFrame, int(w))) }, o.minSize, o.maxSize)
                             .height();
        // Centres the box: in a 1000 by 700 window a 400 by 300 box lands at x 300, y 200.
        return QRect(qRound((win.width() - w) / 2), qRound((win.height() - h) / 2), qRound(w), qRound(h));
    };
    ModalLayer *layer = host->push(frame, std::move(options), context);
    layer->setOnClosed([o](const QVariant &result) {
        // The type is checked before the value, since QVariant would also convert an int to bool:
        // a list index of 1 must not pass for OK. A result that is not a bool runs neither onOk
        // nor onCancel, but onClosed still gets false.
        const bool ok = result.typeId() == QMetaType::Bool && result.toBool();
        if (result.typeId() == QMetaType::Bool) {
            if (ok && o.onOk) {
                o.onOk();
            } else if (!ok && o.onCancel) {
                o.onCancel();
            }
        }
        if (o.onClosed) {
            o.onClosed(ok);
        }
    });
    return layer;
}

// Stacks the text and the optional fainter one in a body with side margins of 20, then maps the
// options onto the general dialog.
ModalLayer *DialogUtil::showSimpleDialog(
    QWidget *context, const QString &content, const QString &title, SimpleDialogOptions s)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(0);
    QLabel *text = bodyLabel(content, body);
    text->setObjectName(QStringLiteral("dialogContent"));
    column->addWidget(text);
    if (!s.subContent.isEmpty()) {
        column->addSpacing(16);
        QLabel *sub = TT::label(
            s.subContent, &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.hint); }, body);
        sub->setObjectName(QStringLiteral("dialogSubContent"));
        column->addWidget(sub);
    }
    DialogOptions o;
    o.title = title;
    o.okText = s.okText;
    o.cancelText = s.cancelText;
    o.isDangerous = s.isDangerous;
    o.cancelable = s.cancelable;
    o.dialogWidth = DialogWidth::small;
    // Empty lambdas stand in for missing callbacks so that buildFrame still creates both buttons.
    o.onOk = s.onOk ? s.onOk : [] {};
    o.onCancel = s.onCancel ? s.onCancel : [] {};
    o.onClosed = s.onClosed;
    return showCustomDialog(context, body, std::move(o));
}

// Builds the input box, then lets showCustomDialog own it. The text is read in the OK callback,
// after the close, so a refused empty text shows an error without bringing the dialog back.
ModalLayer *DialogUtil::showTextFieldDialog(QWidget *context, std::function<void(const QString &)> onOk,
    const QString &title, TextFieldDialogOptions f)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Trimming serves only the blank test; the label shows the text with its original spacing.
    if (!f.contentText.trimmed().isEmpty()) {
        QLabel *explain = TT::label(
            f.contentText, &ThemeData::bodySmall, [] { return TT::color(TT::data().paint.textVariant); },
            body);
        explain->setObjectName(QStringLiteral("dialogContentText"));
        explain->setContentsMargins(20, 0, 20, 0);
        column->addWidget(explain);
        column->addSpacing(12);
    }
    auto *box = new SurfaceFrame(HarmonyRectangleBorder(12), [] {
        const ColorScheme &s = TT::scheme();
        return TT::color(s.surfaceVariant ? s.surfaceVariant : s.surface);
    });
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(16, 4, 16, 4);
    auto *field = new QLineEdit(f.initText, box);
    field->setObjectName(QStringLiteral("dialogTextField"));
    field->setFrame(false);
    field->setPlaceholderText(f.hint);
    if (f.limit > 0) {
        // QLineEdit cuts a longer text to the limit: with a limit of 10, an initial text of 14
        // units keeps the first 10, and the counter below starts at "10/10".
        field->setMaxLength(f.limit);
    }
    // These are hints for input methods such as on-screen keyboards, not validators; letters typed
    // on a hardware keyboard or pasted still reach onOk.
    if (f.inputKind == TextInputKind::number) {
        field->setInputMethodHints(Qt::ImhDigitsOnly);
    } else if (f.inputKind == TextInputKind::phone) {
        field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    }
    TT::styleFieldInBox(field);
    boxRow->addWidget(field, 1);
    if (f.limit > 0) {
        QLabel *counter = TT::label(
            QString(), &ThemeData::labelLarge, [] { return TT::color(TT::scheme().onSurfaceVariant); }, box);
        counter->setObjectName(QStringLiteral("dialogCounter"));
        counter->setWordWrap(false);
        const int limit = f.limit;
        const auto count = [counter, field, limit] {
            counter->setText(QStringLiteral("%1/%2").arg(field->text().size()).arg(limit));
        };
        // Called once by hand because textChanged fires only on later changes; without it the
        // counter would stay blank until the first edit.
        count();
        QObject::connect(field, &QLineEdit::textChanged, counter, count);
        boxRow->addWidget(counter);
    }
    auto *boxHolder = new QHBoxLayout;
    boxHolder->setContentsMargins(20, 0, 20, 0);
    boxHolder->addWidget(box);
    column->addLayout(boxHolder);

    QPointer<QLineEdit> guardField(field);
    DialogOptions o;
    o.title = title;
    o.dialogWidth = DialogWidth::medium;
    o.cancelable = f.cancelable;
    o.onCancel = f.onCancel ? f.onCancel : [] {};
    const bool allowEmpty = f.allowEmpty;
    // A field that no longer exists counts as empty text. The test does not trim, so a single
    // space is accepted even when empty text is not.
    o.onOk = [guardField, onOk, allowEmpty] {
        const QString text = guardField ? guardField->text() : QString();
        if (!allowEmpty && text.isEmpty()) {
            ToastUtil::showError(QStringLiteral("输入不能为空"));
            return;
        }
        if (onOk) {
            onOk(text);
        }
    };
    ModalLayer *layer = showCustomDialog(context, body, std::move(o));
    // On a null layer `field` has already been deleted along with the body; confirmOnEnter returns
    // before using it.
    confirmOnEnter(layer, field);
    return layer;
}

void DialogUtil::confirmOnEnter(ModalLayer *layer, QLineEdit *field)
{
    if (!layer) {
        return;
    }
    // Closing with true takes the same path as the OK button, so the empty-text check in onOk
    // applies to Enter too.
    QObject::connect(field, &QLineEdit::returnPressed, layer, [layer] { layer->dismiss(true); });
    field->setFocus(Qt::PopupFocusReason);
}

// Picks the wording from the record's type and trash state, then shows a confirmation. With a
// deleteTime above 0, type 1 is titled "永久删除待办", otherwise "删除待办".
ModalLayer *DialogUtil::showDeleteConfirmDialog(
    QWidget *context, const TodoWithCategory &item, std::function<void(bool)> onResult)
{
    const Todo &todo = item.todo;
    const QString prefix = todo.deleteTime > 0 ? QStringLiteral("永久") : QString();
    QString title;
    QString name = todo.title;
    QString sub;
    switch (todo.type) {
    case 1:
        title = prefix + QStringLiteral("删除待办");
        sub = QStringLiteral("此操作会") + prefix + QStringLiteral("删除该待办下的所有子项和关联的Trob。");
        break;
    case 2:
        title = prefix + QStringLiteral("删除小记");
        // A memo may have no title, so its content names it in the question.
        if (name.isEmpty()) {
            name = todo.content;
        }
        break;
    case 3:
        title = prefix + QStringLiteral("删除笔记");
        break;
    default:
        if (onResult) {
            onResult(false);
        }
        return nullptr;
    }
    SimpleDialogOptions s;
    s.okText = prefix + QStringLiteral("删除");
    s.cancelText = QStringLiteral("取消");
    s.isDangerous = true;
    s.subContent = sub;
    // Uses onClosed rather than onOk and onCancel: one function then hears both answers, and any
    // close other than OK reports false.
    s.onClosed = std::move(onResult);
    return showSimpleDialog(context,
        QStringLiteral("确定要") + prefix + QStringLiteral("删除『") + name + QStringLiteral("』吗？"), title,
        std::move(s));
}

// Lays out one clickable row per item with dividers between and a cancel row at the end. The rows
// belong to the body, so the cancel row scrolls with them, and no frame buttons are requested.
ModalLayer *DialogUtil::showListDialog(QWidget *context, const QStringList &items,
    std::function<void(int)> onSelected, const QString &title, ListDialogOptions l)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (l.content) {
        // From here the body owns the view, so it is deleted with the body, also when no host is
        // found.
        l.content->setParent(body);
        column->addWidget(l.content, 0, Qt::AlignHCenter);
        column->addSpacing(12);
    }
    column->addWidget(new Divider(body));
    // The chosen index travels through the close result.
    for (int n = 0; n < items.size(); ++n) {
        // `n` is the position on screen, `index` the position in `items`. With three reversed
        // items the top row has n 0 and index 2; icons, danger marks and the reported choice all
        // go by `index`.
        const int index = l.reverse ? static_cast<int>(items.size()) - 1 - n : n;
        if (n > 0) {
            column->addWidget(new Divider(body));
        }
        auto *row = new RowButton(body);
        row->setObjectName(QStringLiteral("listItem%1").arg(index));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(24, 10, 24, 10);
        line->setSpacing(0);
        auto *left = new QHBoxLayout;
        left->addStretch(1);
        // The icon list may be shorter than the items; rows past its end simply have no icon.
        if (index < l.leftIcons.size()) {
            auto *icon = new QLabel(row);
            icon->setPixmap(l.leftIcons[index].pixmap(20, 20));
            left->addWidget(icon);
            left->addSpacing(12);
        }
        // Equal stretch on both sides of the text keeps it centred while there is room; the icon
        // sits inside the left part and so does not push it aside.
        line->addLayout(left, 1);
        const bool danger = l.dangerousIndexList.contains(index);
        QLabel *text = TT::label(
            items[index], &ThemeData::titleSmall,
            [danger] { return TT::color(danger ? TT::data().paint.errorText : TT::data().paint.accentText); }, row);
        text->setWordWrap(false);
        // Lets clicks on the text fall through to the row button beneath it.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(text);
        line->addStretch(1);
        QObject::connect(row, &QAbstractButton::clicked, row, [row, index] { ModalLayer::dismissEnclosing(row, index); });
        column->addWidget(row);
    }
    column->addWidget(new Divider(body));
    auto *cancel = new TextButton(
        QStringLiteral("取消"), &Divider::textInk,
        &ThemeData::titleSmall, body);
    cancel->setObjectName(QStringLiteral("listCancel"));
    cancel->setPadding(QMargins(0, 16, 0, 16));
    cancel->setRadius(0);
    cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An invalid QVariant is not an int, so the close handler reports no choice.
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [cancel] { ModalLayer::dismissEnclosing(cancel, QVariant()); });
    column->addWidget(cancel);

    DialogOptions o;
    o.title = title;
    o.dialogWidth = DialogWidth::small;
    ModalLayer *layer = showCustomDialog(context, body, std::move(o));
    if (!layer) {
        return nullptr;
    }
    // `o` holds no callbacks, so the handler set in showCustomDialog has nothing to deliver here.
    // The strict int test keeps a dismissal with false from being read as index 0.
    layer->setOnClosed([onSelected](const QVariant &result) {
        if (result.typeId() == QMetaType::Int && onSelected) {
            onSelected(result.toInt());
        }
    });
    return layer;
}

ModalLayer *DialogUtil::showSimpleImageDialog(QWidget *context, const QString &image,
    std::function<void()> onCancel, std::function<void()> onOk, const QString &title)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // A plain prefix test that affects layout only: addresses get no side margins, other paths get
    // 20. What may be loaded is left to NetworkImageView.
    const bool remote = image.startsWith(QLatin1String("http"), Qt::CaseInsensitive);
    column->setContentsMargins(remote ? 0 : 20, 0, remote ? 0 : 20, 0);
    auto *picture
        = new NetworkImageView(image, remote ? QSize(256, 256) : QSize(256, 256), remote ? 4 : 0, body);
    picture->setObjectName(QStringLiteral("dialogImage"));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    DialogOptions o;
    o.title = title;
    o.dialogWidth = DialogWidth::small;
    o.onOk = onOk ? std::move(onOk) : [] {};
    o.onCancel = onCancel ? std::move(onCancel) : [] {};
    return showCustomDialog(context, body, std::move(o));
}

void DialogUtil::showSecondaryTapDialog(QWidget *context, const QPoint &globalPos,
    const QList<SecondaryTapDialogItem> &items, std::function<void(int)> onSelected)
{
    auto *menu = new QMenu(context ? context->window() : nullptr);
    menu->setObjectName(QStringLiteral("secondaryTapMenu"));
    // popup returns at once and nobody keeps the pointer, so the menu must delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(TT::font(TT::data().titleSmall));
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 40px; padding: 0 20px 0 12px; }"
                                       "QMenu::icon { padding-left: 12px; }"));
    for (int i = 0; i < items.size(); ++i) {
        QAction *action = menu->addAction(items[i].icon, items[i].label);
        QObject::connect(action, &QAction::triggered, menu, [onSelected, i] {
            if (onSelected) {
                onSelected(i);
            }
        });
    }
    menu->popup(globalPos);
}

} // namespace tarnwick
