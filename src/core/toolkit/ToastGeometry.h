#pragma once

#include "core/toolkit/ToastUtil.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace tarnwick {

// The window corner of the message cards, as the global setting "setting_global_toast_position"
// numbers them.
enum class ToastCorner { topLeft, topRight, bottomLeft, bottomRight };

// Where message cards go and how they stack, in logical pixels.
//
// Cards of a top corner form a stack, the oldest nearest the corner and each newer one below it,
// 10 apart, so no card covers another. When the window cannot hold the whole stack the oldest
// cards leave early: every card shown is fully inside the window. Cards of a bottom corner do not
// stack: each stands on the same bottom edge and the newest covers the older ones.
class ToastGeometry
{
public:
    static constexpr double kWidth = 360;
    static constexpr double kSideMargin = 20;
    static constexpr double kTopMargin = 20;
    static constexpr double kBottomMargin = 40;
    static constexpr double kGap = 10;

    // 0 top left, 1 top right, 2 bottom left, 3 bottom right; any other value top right.
    static ToastCorner cornerFromSetting(qint64 value);
    static bool isLeft(ToastCorner corner)
    {
        return corner == ToastCorner::topLeft || corner == ToastCorner::bottomLeft;
    }
    static bool isTop(ToastCorner corner)
    {
        return corner == ToastCorner::topLeft || corner == ToastCorner::topRight;
    }
    // The corner's name, which keys its stack ("topLeft" …).
    static QString stackKey(ToastCorner corner);

    // A card's height: 12 % of the window's height, or what its text needs (at most 40 % of
    // the window) when that is more.
    static double cardHeight(double windowHeight, double neededHeight = 0);

    struct Stack
    {
        // How many of the oldest cards must leave so that the rest fit.
        int dropOldest = 0;
        // The places of the cards that stay, oldest first.
        QList<QRectF> rects;
    };
    // The places of the cards of one corner, given their heights, oldest first. The newest card
    // always stays; a bottom corner keeps them all. A stack in a top corner starts below
    // `keepClear` (the window's caption buttons) where its column meets it, so that the window
    // can be closed or moved while cards are shown.
    static Stack layout(
        ToastCorner corner, const QSizeF &window, const QList<double> &heights, const QRectF &keepClear = {});
};

} // namespace tarnwick
