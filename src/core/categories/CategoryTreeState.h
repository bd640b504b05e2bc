#pragma once

#include "core/account/UserInfo.h"
#include "core/base/ProviderContainer.h"
#include "core/categories/CategoryService.h"
#include "core/categories/CurrentCategoryAncestorsStream.h"
#include "core/categories/CurrentCategoryIndexIdNotifier.h"
#include "core/categories/CurrentCategoryStream.h"
#include "core/categories/StreamState.h"
#include "core/categories/TreeNode.h"

namespace tarnwick {

// The live category tree that pages watch. Every list is the signed-in user's live categories
// (sync states 0, 1 and 100) that are not archived, read again after every change of the
// category table and started afresh when the user id changes. Each provider lives as long as
// the container.

// The category query of the lists below.
CategoryQueryDTO liveCategoryQuery(
    qint64 userId, QStringList parentIndexIdList, QList<qint64> topList, bool sortByTopTrend);

// The roots with their live sub-trees, in manual order at every level.
using CategoryTreeStream = LiveQueryStream<QList<CategoryWithSub>>;
inline const Provider<CategoryTreeStream> categoryWithSubListStreamProvider { [](ProviderContainer &c) {
    UserInfoNotifier &user = c.read(userInfoProvider);
    return std::make_unique<CategoryTreeStream>(
        QList<NotifierBase *> { &user }, [&user] { return QString::number(user.value().userId); },
        [&user] {
            return CategoryService::instance().watchCategoryWithSubList(
                liveCategoryQuery(user.value().userId, { QString() }, { 0, 1 }, false));
        });
} };

// Pinned categories of every level (a pinned child of an archived category included), in
// pinned order.
using CategoryListStream = LiveQueryStream<QList<CategoryEntity>>;
inline const Provider<CategoryListStream> topCategoryListStreamProvider { [](ProviderContainer &c) {
    UserInfoNotifier &user = c.read(userInfoProvider);
    return std::make_unique<CategoryListStream>(
        QList<NotifierBase *> { &user }, [&user] { return QString::number(user.value().userId); },
        [&user] {
            return CategoryService::instance().watchCategoryList(
                liveCategoryQuery(user.value().userId, {}, { 1 }, true));
        });
} };

// The children of the selected category with their sub-trees; the roots for the inbox.
inline const Provider<CategoryTreeStream> currentCategorySubListStreamProvider { [](ProviderContainer &c) {
    UserInfoNotifier &user = c.read(userInfoProvider);
    CurrentCategoryIndexIdNotifier &selected = c.read(currentCategoryIndexIdProvider);
    return std::make_unique<CategoryTreeStream>(
        QList<NotifierBase *> { &user, &selected },
        [&user, &selected] {
            return QString::number(user.value().userId) + QLatin1Char('/') + selected.value();
        },
        [&user, &selected] {
            return CategoryService::instance().watchCategoryWithSubList(
                liveCategoryQuery(user.value().userId, { selected.value() }, { 0, 1 }, false));
        });
} };

// The tree as nodes (roots at depth 0).
using TreeNodeListStream = MappedStream<QList<CategoryWithSub>, QList<TreeNode>>;
inline const Provider<TreeNodeListStream> categoryNodeListStreamProvider { [](ProviderContainer &c) {
    return std::make_unique<TreeNodeListStream>(c.read(categoryWithSubListStreamProvider),
        [](const QList<CategoryWithSub> &roots) { return TreeNode::fromCategoryWithSubList(roots); });
} };

// The virtual root above the root nodes; its expanded flag is the setting
// "root_category_expanded" as it stands at each rebuild.
using TreeRootStream = MappedStream<QList<TreeNode>, TreeNode>;
inline const Provider<TreeRootStream> categoryNodeListWithRootStreamProvider { [](ProviderContainer &c) {
    return std::make_unique<TreeRootStream>(
        c.read(categoryNodeListStreamProvider), [](const QList<TreeNode> &roots) {
            return TreeNode::virtualRoot(
                roots, SpUtil::getBool(QStringLiteral("root_category_expanded"), false));
        });
} };

// The tree in display order, children only under expanded categories (the reorder page).
using TreeFlatStream = MappedStream<QList<TreeNode>, QList<TreeNode>>;
inline const Provider<TreeFlatStream> categoryNodeListFlattenStreamProvider { [](ProviderContainer &c) {
    return std::make_unique<TreeFlatStream>(c.read(categoryNodeListStreamProvider), &TreeNode::flatten);
} };

// The selected category's record (the inbox record for the inbox or a missing row).
inline const Provider<CurrentCategoryStream> currentCategoryStreamProvider { [](ProviderContainer &c) {
    return std::make_unique<CurrentCategoryStream>(c.read(currentCategoryIndexIdProvider));
} };

// The chain from the root down to the selected category.
inline const Provider<CurrentCategoryAncestorsStream> currentCategoryAncestorsStreamProvider {
    [](ProviderContainer &c) {
        return std::make_unique<CurrentCategoryAncestorsStream>(c.read(currentCategoryStreamProvider));
    }
};

} // namespace tarnwick
