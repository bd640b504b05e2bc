#include "ui/toolkit/ToastPresenter.h"

#include "core/base/ClockTimer.h"
#include "core/base/ProviderContainer.h"
#include "core/me/GlobalSetting.h"
#include "ui/toolkit/LoadingOverlay.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/ToastCard.h"

namespace tarnwick {

namespace {
// The height of a page's or sheet's top bar.
constexpr int kPanelBarHeight = 56;
} // namespace

ToastPresenter *ToastPresenter::of(QWidget *context)
{
    ModalHost *host = ModalHost::of(context);
    if (!host) {
        return nullptr;
    }
    if (auto *presenter = host->findChild<ToastPresenter *>(QString(), Qt::FindDirectChildrenOnly)) {
        return presenter;
    }
    return new ToastPresenter(host);
}

ToastPresenter::ToastPresenter(ModalHost *host)
    : QObject(host)
    , m_host(host)
{
    host->relayoutCards = [this] { relayoutAll(); };
}

QList<ToastCard *> ToastPresenter::cards() const
{
    QList<ToastCard *> out;
    for (const auto &card : m_cards) {
        if (card && !card->isLeaving()) {
            out << card.data();
        }
    }
    return out;
}

QList<ToastCard *> ToastPresenter::cards(ToastCorner corner) const
{
    QList<ToastCard *> out;
    for (ToastCard *card : cards()) {
        if (card->corner() == corner) {
            out << card;
        }
    }
    return out;
}

ToastCard *ToastPresenter::showToast(ToastType type, const QString &message)
{
    // Read at every card, so that a changed setting applies from the next card on.
    const qint64 setting = globalProviderContainer().read(globalSettingProvider).value().toastPosition;
    const ToastCorner corner = ToastGeometry::cornerFromSetting(setting);
    auto *card = new ToastCard(type, message, corner, m_host->window());
    m_cards.append(card);
    connect(card, &ToastCard::dismissRequested, this, [this, card] { dismiss(card); });
    auto *life = new ClockTimer(card);
    life->setSingleShot(true);
    connect(life, &ClockTimer::timeout, this, [this, card] { dismiss(card); });
    life->start(ToastCard::kLifeMs);
    card->show();
    m_host->addCardWidget(card);
    relayout(corner, true);
    return card;
}

void ToastPresenter::dismiss(ToastCard *card)
{
    if (!card || card->isLeaving()) {
        return;
    }
    const ToastCorner corner = card->corner();
    m_cards.removeAll(card);
    card->leave();
    relayout(corner, true);
}

void ToastPresenter::relayout(ToastCorner corner, bool animate)
{
    const QList<ToastCard *> stack = cards(corner);
    if (stack.isEmpty()) {
        return;
    }
    const QSizeF window(m_host->window()->size());
    QList<double> heights;
    for (ToastCard *card : stack) {
        heights << ToastGeometry::cardHeight(window.height(), card->neededHeight());
    }
    // The caption buttons stay free: a card over them would keep the window from being closed
    // or moved for as long as it is shown. So does the top strip of the dialog or sheet on top,
    // where it keeps its back and close controls.
    QRectF keepClear(RealWindowButtons::areaIn(m_host->window()));
    if (ModalLayer *top = m_host->topLayer()) {
        const QRect panel = top->placedGeometry();
        keepClear |= QRectF(panel.x(), panel.y(), panel.width(), kPanelBarHeight);
    }
    const ToastGeometry::Stack places = ToastGeometry::layout(corner, window, heights, keepClear);
    // Cards that no longer fit leave early, oldest first.
    for (int i = 0; i < places.dropOldest; ++i) {
        m_cards.removeAll(stack[i]);
        stack[i]->leave();
    }
    for (int i = 0; i < places.rects.size(); ++i) {
        stack[places.dropOldest + i]->moveTo(places.rects[i].toRect(), animate);
    }
}

void ToastPresenter::relayoutAll()
{
    for (ToastCorner corner :
        { ToastCorner::topLeft, ToastCorner::topRight, ToastCorner::bottomLeft, ToastCorner::bottomRight }) {
        relayout(corner, false);
    }
}

LoadingOverlay *ToastPresenter::showLoading(const QString &status)
{
    // A new indicator replaces the old one at once, without animation.
    delete m_host->loadingOverlay();
    auto *overlay = new LoadingOverlay(status, m_host->window());
    m_host->setLoadingOverlay(overlay);
    return overlay;
}

void ToastPresenter::dismissLoading()
{
    delete m_host->loadingOverlay();
    m_host->setLoadingOverlay(nullptr);
}

LoadingOverlay *ToastPresenter::loading() const
{
    return qobject_cast<LoadingOverlay *>(m_host->loadingOverlay());
}

} // namespace tarnwick
