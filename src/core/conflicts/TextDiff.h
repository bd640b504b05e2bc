// Character and line differences of two texts, counted in UTF-16 code units.
//
// The algorithms (Myers' O(ND) difference with the middle-snake bisection, the half-match and
// line-mode speed-ups, the merge and semantic clean-ups) follow the structure of the
// diff-match-patch library, whose results these must equal:
//
//   Copyright 2018 The diff-match-patch Authors.
//   Licensed under the Apache License, Version 2.0 (the "License"); you may not use this file
//   except in compliance with the License. You may obtain a copy of the License at
//   http://www.apache.org/licenses/LICENSE-2.0
//   Unless required by applicable law or agreed to in writing, software distributed under the
//   License is distributed on an "AS IS" BASIS, WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND,
//   either express or implied. See the License for the specific language governing permissions
//   and limitations under the License.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace tarnwick {

class TextDiff
{
public:
    enum class Op { Delete = -1, Equal = 0, Insert = 1 };

    struct Piece
    {
        Op op = Op::Equal;
        QString text;
        bool operator==(const Piece &) const = default;
    };
    using Pieces = QList<Piece>;

    // Seconds a difference may take before it settles for a coarser (still valid) result;
    // 0 or less means no limit. A limit above 0 also enables the half-match speed-up, which can
    // give a result that is not the shortest.
    double timeoutSeconds = 1.0;

    // The pieces that turn text1 into text2: equal, deleted (only in text1) and inserted (only
    // in text2). With checkLines, long texts are first compared line by line.
    Pieces diffMain(QStringView text1, QStringView text2, bool checkLines = true) const;

    // Rewrites the pieces so that they read better to a person: drops short equalities between
    // edits, slides edits onto word and line boundaries, and splits overlapping edits.
    static void cleanupSemantic(Pieces &pieces);
    static void cleanupSemanticLossless(Pieces &pieces);
    static void cleanupMerge(Pieces &pieces);

    // Moves piece boundaries off the middle of a surrogate pair, so that no piece starts or ends
    // with half of one character. The texts the pieces spell are unchanged.
    static void keepSurrogatePairsWhole(Pieces &pieces);

    // The difference the conflict and history views show: at most 0.3 s of work (then a coarser
    // result), line mode for long texts, the semantic clean-up, and no surrogate pair cut.
    static Pieces readableDiff(QStringView text1, QStringView text2);

    // `at` moved back by one when it falls between the two halves of a surrogate pair, so that a
    // cut there keeps whole characters.
    static qsizetype wholeCharacterCut(QStringView text, qsizetype at);

    static qsizetype commonPrefix(QStringView text1, QStringView text2);
    static qsizetype commonSuffix(QStringView text1, QStringView text2);
    static qsizetype commonOverlap(QStringView text1, QStringView text2);

    // The first and the second text the pieces spell.
    static QString text1(const Pieces &pieces);
    static QString text2(const Pieces &pieces);
};

} // namespace tarnwick
