/*
 * Builds the list from which a shared category's assignee is picked. load() starts a refresh of
 * the members cache and rebuild() recreates the whole content from the cache, m_loading and
 * m_error; changes of the cache, the start of a load and its end all lead to rebuild(). A
 * generation number ties each answer to the load that is still current. A tap on a row ends in
 * choose(), which dismisses the enclosing layer and then calls the callback.
 */
#include "ui/toolkit/AssignedToSelectBottomSheet.h"

#include "ui/shell/IconUtil.h"
#include "ui/toolkit/BottomSheetUtil.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/NetworkImageView.h"
#include "ui/toolkit/Spinner.h"
#include "ui/toolkit/TextButton.h"
#include "ui/toolkit/ToolkitTheme.h"

#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/categories/SharedCategoryMembersCacheNotifier.h"
#include "core/toolkit/ImageUtil.h"
#include "core/toolkit/ToastUtil.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

namespace tarnwick {

namespace {
using TT = ToolkitTheme;

QLabel *iconBox(const QString &icon, int iconSize, int box, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(box, box);
    label->setAlignment(Qt::AlignCenter);
    // Set again on theme changes, because the pixmap has its colour baked in.
    TT::follow(label, [label, icon, iconSize] {
        label->setPixmap(IconUtil::pixmap(
            icon, TT::color(TT::scheme().onSurfaceVariant), iconSize, label->devicePixelRatioF()));
    });
    return label;
}

// The 40 × 40 avatar of a member row: the picture over a placeholder circle with the person icon,
// which stays visible while the picture loads, when it fails and when there is none.
class MemberAvatar : public QWidget
{
public:
    MemberAvatar(const QString &avatar, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(40, 40);
        const QString url = ImageUtil::buildDisplayUrl(avatar);
        if (!url.isEmpty()) {
            // The radius of 20 is half of 40, which makes the picture a circle covering the
            // painted placeholder.
            auto *picture = new NetworkImageView(url, QSize(40, 40), 20, this);
            picture->setGeometry(rect());
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &s = TT::scheme();
        p.setPen(Qt::NoPen);
        p.setBrush(TT::color(s.surfaceContainerHighest ? s.surfaceContainerHighest : s.surface));
        p.drawEllipse(rect());
        // The icon of 20 starts at (40 - 20) / 2 = 10 to stand in the middle.
        p.drawPixmap(QRect(10, 10, 20, 20),
            IconUtil::pixmap(QStringLiteral("person"), TT::color(s.onSurfaceVariant), 20, devicePixelRatioF()));
    }
};

// One row of the list: leading view, title, and the check mark of the current assignee.
RowButton *pickerRow(QWidget *leading, const QString &title, bool checked, QWidget *parent)
{
    auto *row = new RowButton(parent);
    row->setMinimumHeight(56);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 24, 8);
    layout->setSpacing(16);
    // The leading view may arrive without a parent; from here on the row owns it.
    leading->setParent(row);
    // The row is the button, so its children let the mouse through; otherwise a press on the
    // picture or the title would not reach it.
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(leading);
    QLabel *label = TT::label(title, &ThemeData::bodyLarge, [] { return TT::color(TT::scheme().onSurface); }, row);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 1);
    if (checked) {
        QLabel *check = iconBox(QStringLiteral("check"), 18, 18, row);
        check->setObjectName(QStringLiteral("assigneeCheck"));
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        TT::follow(check, [check] {
            // Sets the mark in the accent ink, where iconBox() alone uses onSurfaceVariant.
            check->setPixmap(IconUtil::pixmap(QStringLiteral("check"), TT::color(TT::data().paint.accentIcon),
                18, check->devicePixelRatioF()));
        });
        layout->addWidget(check);
    }
    return row;
}

// Waits for the refresh and turns an exception into ok = false, so that done() can decide what to
// show. The root id is held by value for the length of the wait, and done() is skipped when the
// sheet has gone.
QCoro::Task<void> runRefresh(QPointer<AssignedToSelectBottomSheet> sheet, QString rootId, bool force,
    std::function<void(bool ok)> done)
{
    bool ok = true;
    try {
        co_await globalProviderContainer().read(sharedCategoryMembersCacheProvider).refresh(rootId, force);
    } catch (const std::exception &) {
        ok = false;
    }
    if (sheet) {
        done(ok);
    }
}
} // namespace

AssignedToSelectBottomSheet::AssignedToSelectBottomSheet(
    QString rootCategoryId, qint64 assignedToUserId, std::function<void(qint64)> onSelected, QWidget *parent)
    : QWidget(parent)
    , m_rootId(std::move(rootCategoryId))
    , m_assignedTo(assignedToUserId)
    , m_onSelected(std::move(onSelected))
    , m_body(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("assignedToSheet"));
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    auto &cache = globalProviderContainer().read(sharedCategoryMembersCacheProvider);
    // A list fetched or changed elsewhere shows up here as well, even while this sheet's own load
    // is running.
    connect(&cache, &NotifierBase::changed, this, [this] { rebuild(); });
    load(false);
    rebuild();
}

void AssignedToSelectBottomSheet::setRootCategoryId(const QString &rootCategoryId)
{
    if (rootCategoryId == m_rootId) {
        return;
    }
    m_rootId = rootCategoryId;
    // Starting a new load also raises the generation, so a pending answer for the former root can
    // no longer end the loading state or set an error.
    load(false);
    rebuild();
}

// Each call replaces the one before: the earlier refresh may still run, but its answer is ignored.
// The state and the generation are set before runRefresh(), since a coroutine may finish without
// waiting and call back at once.
void AssignedToSelectBottomSheet::load(bool force)
{
    m_loading = true;
    // A retry removes the old message at once, before the answer is known.
    if (force) {
        m_error.clear();
    }
    const quint64 generation = ++m_generation;
    QPointer<AssignedToSelectBottomSheet> self(this);
    const QString rootId = m_rootId;
    rebuild();
    runRefresh(self, rootId, force, [self, generation, rootId](bool ok) {
        // For example, when a load with generation 1 is followed by one with 2, the answer
        // carrying 1 returns here and m_loading stays true until 2 is done.
        if (!self || generation != self->m_generation) {
            return;
        }
        const auto &state = globalProviderContainer().read(sharedCategoryMembersCacheProvider).value();
        if (ok) {
            // A failed refresh is reported only when the cache has no members for this root;
            // otherwise the known list stays usable without a message.
            self->m_error.clear();
        } else if (state.membersByRootId.value(rootId).isEmpty()) {
            self->m_error = QStringLiteral("加载失败，请重试");
        }
        self->m_loading = false;
        self->rebuild();
    });
}

QList<qint64> AssignedToSelectBottomSheet::listedUserIds() const
{
    return m_listed;
}

void AssignedToSelectBottomSheet::choose(qint64 userId)
{
    // Close first, then answer, as every sheet does.
    if (ModalLayer *layer = ModalLayer::enclosing(this)) {
        layer->dismiss();
    }
    if (m_onSelected) {
        m_onSelected(userId);
    }
}

// Throws away all rows and builds them again, which keeps spinner, error and member list from
// drifting apart. The title and the row for no assignee are there in every state, so the
// assignment can be removed while loading or after a failure.
void AssignedToSelectBottomSheet::rebuild()
{
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Deletion is deferred because the retry button's own click leads here through load(),
            // and that button is among the widgets removed. Hiding it first keeps the old widget
            // from showing beside the new ones until then.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the item to the caller; spacings are items without a widget and are freed
        // here as well.
        delete item;
    }
    const auto &state = globalProviderContainer().read(sharedCategoryMembersCacheProvider).value();
    const QList<SharedCategoryMember> members = state.membersByRootId.value(m_rootId);
    // With no stored id the value is -1, which leaves out no member with a positive id.
    const qint64 me = SpUtil::getInt(QStringLiteral("userId"), -1);
    m_listed.clear();

    m_body->addSpacing(12);
    QLabel *title = TT::label(
        QStringLiteral("指派给"), &ThemeData::titleMedium, [] { return TT::color(TT::scheme().onSurface); }, this);
    title->setContentsMargins(16, 0, 16, 0);
    m_body->addWidget(title);
    m_body->addSpacing(8);
    // Known members are listed at once even while a refresh runs, so the spinner is only for an
    // empty list.
    if (m_loading && members.isEmpty()) {
        auto *spinner = new Spinner(
            Spinner::Kind::fadingCircle, 24, [] { return TT::color(TT::data().paint.accentIcon); }, 1200,
            this);
        spinner->setObjectName(QStringLiteral("assigneeLoading"));
        m_body->addSpacing(16);
        m_body->addWidget(spinner, 0, Qt::AlignHCenter);
        m_body->addSpacing(16);
    } else if (!m_loading && members.isEmpty() && !m_error.isEmpty()) {
        m_body->addSpacing(12);
        QLabel *error = TT::label(m_error, &ThemeData::bodySmall, [] { return TT::color(TT::scheme().error); }, this);
        error->setObjectName(QStringLiteral("assigneeError"));
        error->setAlignment(Qt::AlignHCenter);
        m_body->addWidget(error);
        m_body->addSpacing(12);
        auto *retry = new TextButton(
            QStringLiteral("重试"), [] { return TT::color(TT::data().paint.accentText); },
            &ThemeData::titleSmall, this);
        retry->setObjectName(QStringLiteral("assigneeRetry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { load(true); });
        m_body->addWidget(retry, 0, Qt::AlignHCenter);
    }
    // The box of 40 equals the member avatars' side, so the titles line up: each starts at 16 + 40
    // + 16 = 72. An assignee of 0 or below puts the check mark here.
    RowButton *none = pickerRow(iconBox(QStringLiteral("remove_circle"), 24, 40, nullptr), QStringLiteral("不指派"),
        m_assignedTo <= 0, this);
    none->setObjectName(QStringLiteral("assigneeNone"));
    connect(none, &QAbstractButton::clicked, this, [this] { choose(0); });
    m_body->addWidget(none);
    m_body->addWidget(new Divider(this));
    for (const SharedCategoryMember &member : members) {
        if (member.userId == me) {
            continue;
        }
        // Recorded after the signed-in user has been skipped, so listedUserIds() matches the
        // visible rows in order.
        m_listed.append(member.userId);
        const QString name = member.username.isEmpty() ? QString::number(member.userId) : member.username;
        RowButton *row = pickerRow(new MemberAvatar(member.avatar, nullptr), name, member.userId == m_assignedTo, this);
        row->setObjectName(QStringLiteral("assignee%1").arg(member.userId));
        const qint64 id = member.userId;
        connect(row, &QAbstractButton::clicked, this, [this, id] { choose(id); });
        m_body->addWidget(row);
    }
    m_body->addSpacing(16);
    updateGeometry();
    // The number of rows may have changed the preferred height, so the enclosing layer, if there
    // is one, has to place the sheet again.
    if (ModalLayer *layer = ModalLayer::enclosing(this)) {
        layer->relayout();
    }
}

// Returns null without calling onSelected when the root id is empty. Otherwise the choice reaches
// the caller through the sheet's own callback rather than the layer's result, and the default
// options give the sheet no header.
ModalLayer *showAssignedToSelectBottomSheet(QWidget *context, qint64 assignedToUserId,
    std::function<void(qint64)> onSelected, const QString &rootCategoryId)
{
    if (rootCategoryId.isEmpty()) {
        ToastUtil::showWarning(QStringLiteral("共享清单信息异常，无法指派"));
        return nullptr;
    }
    auto *sheet = new AssignedToSelectBottomSheet(rootCategoryId, assignedToUserId, std::move(onSelected));
    return BottomSheetUtil::showCustomBottomSheet(context, sheet);
}

} // namespace tarnwick
