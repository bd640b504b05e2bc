#pragma once

#include "core/toolkit/ToastGeometry.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace tarnwick {

class ModalHost;
class ToastCard;
class LoadingOverlay;

// The message cards and the loading overlay of one window (kept by its modal host). Cards go to
// the corner the global settings name at the moment each is shown, stack there without covering
// each other (see ToastGeometry), live 3 seconds on the clock and then slide out.
class ToastPresenter : public QObject
{
    Q_OBJECT
public:
    // The presenter of `context`'s window; nullptr for nullptr.
    static ToastPresenter *of(QWidget *context);

    ToastCard *showToast(ToastType type, const QString &message);
    // The cards shown now, oldest first, per corner or all.
    QList<ToastCard *> cards() const;
    QList<ToastCard *> cards(ToastCorner corner) const;
    void dismiss(ToastCard *card);

    // The loading indicator: `show` replaces any shown one at once; `dismiss` takes it away.
    LoadingOverlay *showLoading(const QString &status);
    void dismissLoading();
    LoadingOverlay *loading() const;

private:
    explicit ToastPresenter(ModalHost *host);
    void relayout(ToastCorner corner, bool animate);
    void relayoutAll();

    ModalHost *m_host;
    QList<QPointer<ToastCard>> m_cards;
};

} // namespace tarnwick
